// The keyword rows, grouped by first letter; each group ends with an
// all-zero row and one more ends the table. `keyword_index` is worked out
// from the rows at compile time, and the checks below refuse a table whose
// groups, ids or masks are out of step with it: ids 1 to 295 each once,
// every name in its letter's group, no mask 0.
//
// Keep in step with the KW_ constants of keywords.h.
#include <array>

#include "base/text.h"
#include "model/keywords.h"
#include "model/model.h"

namespace zs {

constexpr KeywordEntry keyword_table[KEYWORD_TABLE_ROWS] = {
    // A
    {81, "ABS", TYPE_FLOAT, 0x3F},
    {124, "ACOS", TYPE_FLOAT, 0x3E},
    {82, "ADDR", TYPE_INTEGER, 0x3F},
    {255, "ADJUSTALLOC", TYPE_INTEGER, 0x20},
    {252, "ALERT", TYPE_INTEGER, 0x30},
    {254, "ALLOC", TYPE_INTEGER, 0x20},
    {4, "AND", TYPE_NONE, 0x3F},
    {246, "APP", TYPE_NONE, 0x30},
    {38, "APPEND", TYPE_NONE, 0x3F},
    {253, "APPENDSPRITE", TYPE_NONE, 0x20},
    {107, "ASC", TYPE_INTEGER, 0x3F},
    {125, "ASIN", TYPE_FLOAT, 0x3E},
    {18, "AT", TYPE_NONE, 0x3F},
    {83, "ATAN", TYPE_FLOAT, 0x3F},
    {0, nullptr, 0, 0},
    // B
    {48, "BACK", TYPE_NONE, 0x3F},
    {19, "BEEP", TYPE_NONE, 0x3F},
    {16, "BREAK", TYPE_NONE, 0x3F},
    {242, "BUSY", TYPE_NONE, 0x30},
    {0, nullptr, 0, 0},
    // C
    {259, "CACHE", TYPE_NONE, 0x20},
    {261, "CACHEHDR", TYPE_NONE, 0x20},
    {262, "CACHEREC", TYPE_NONE, 0x20},
    {260, "CACHETIDY", TYPE_NONE, 0x20},
    {146, "CALL", TYPE_INTEGER, 0x3C},
    {257, "CHANGESPRITE", TYPE_NONE, 0x20},
    {55, "CHR$", TYPE_STRING, 0x3F},
    {56, "CLOCK", TYPE_INTEGER, 0x03},
    {40, "CLOSE", TYPE_NONE, 0x3F},
    {258, "CLOSESPRITE", TYPE_NONE, 0x20},
    {20, "CLS", TYPE_NONE, 0x3F},
    {210, "CMD$", TYPE_STRING, 0x38},
    {147, "COMPRESS", TYPE_NONE, 0x3C},
    {17, "CONTINUE", TYPE_NONE, 0x3F},
    {41, "COPY", TYPE_NONE, 0x3F},
    {122, "COPYW", TYPE_NONE, 0x02},
    {84, "COS", TYPE_FLOAT, 0x3F},
    {71, "COUNT", TYPE_INTEGER, 0x3F},
    {39, "CREATE", TYPE_NONE, 0x3F},
    {256, "CREATESPRITE", TYPE_INTEGER, 0x20},
    {21, "CURSOR", TYPE_NONE, 0x3F},
    {0, nullptr, 0, 0},
    // D
    {212, "DATETOSECS", TYPE_LONG, 0x38},
    {100, "DATIM$", TYPE_STRING, 0x3F},
    {104, "DAY", TYPE_INTEGER, 0x3F},
    {133, "DAYNAME$", TYPE_STRING, 0x3E},
    {132, "DAYS", TYPE_INTEGER, 0x3E},
    {226, "DBUTTONS", TYPE_NONE, 0x30},
    {227, "DCHOICE", TYPE_NONE, 0x30},
    {228, "DDATE", TYPE_NONE, 0x30},
    {229, "DEDIT", TYPE_NONE, 0x30},
    {263, "DEFAULTWIN", TYPE_NONE, 0x20},
    {85, "DEG", TYPE_FLOAT, 0x3F},
    {42, "DELETE", TYPE_NONE, 0x3F},
    {123, "DELETEW", TYPE_NONE, 0x02},
    {230, "DFILE", TYPE_NONE, 0x30},
    {231, "DFLOAT", TYPE_NONE, 0x30},
    {232, "DIALOG", TYPE_INTEGER, 0x30},
    {264, "DIAMINIT", TYPE_NONE, 0x20},
    {265, "DIAMPOS", TYPE_NONE, 0x20},
    {233, "DINIT", TYPE_NONE, 0x30},
    {72, "DIR$", TYPE_STRING, 0x3F},
    {73, "DIRW$", TYPE_STRING, 0x02},
    {74, "DISP", TYPE_INTEGER, 0x03},
    {234, "DLONG", TYPE_NONE, 0x30},
    {7, "DO", TYPE_NONE, 0x3F},
    {134, "DOW", TYPE_INTEGER, 0x3E},
    {235, "DPOSITION", TYPE_NONE, 0x30},
    {266, "DRAWSPRITE", TYPE_NONE, 0x20},
    {236, "DTEXT", TYPE_NONE, 0x30},
    {237, "DTIME", TYPE_NONE, 0x30},
    {238, "DXINPUT", TYPE_NONE, 0x30},
    {0, nullptr, 0, 0},
    // E
    {22, "EDIT", TYPE_NONE, 0x3F},
    {12, "ELSE", TYPE_NONE, 0x3F},
    {11, "ELSEIF", TYPE_NONE, 0x3F},
    {251, "ENDA", TYPE_NONE, 0x30},
    {13, "ENDIF", TYPE_NONE, 0x3F},
    {164, "ENDP", TYPE_NONE, 0x3C},
    {207, "ENDV", TYPE_NONE, 0x38},
    {15, "ENDWH", TYPE_NONE, 0x3F},
    {267, "ENTERSEND", TYPE_INTEGER, 0x20},
    {268, "ENTERSEND0", TYPE_INTEGER, 0x20},
    {75, "EOF", TYPE_INTEGER, 0x3F},
    {43, "ERASE", TYPE_NONE, 0x3F},
    {69, "ERR", TYPE_INTEGER, 0x3F},
    {70, "ERR$", TYPE_STRING, 0x3F},
    {23, "ESCAPE", TYPE_NONE, 0x3F},
    {222, "EVAL", TYPE_INTEGER, 0x38},
    {76, "EXIST", TYPE_INTEGER, 0x3F},
    {86, "EXP", TYPE_FLOAT, 0x3F},
    {249, "EXT", TYPE_NONE, 0x30},
    {0, nullptr, 0, 0},
    // F
    {77, "FIND", TYPE_INTEGER, 0x3F},
    {269, "FINDFIELD", TYPE_INTEGER, 0x20},
    {271, "FINDLIB", TYPE_INTEGER, 0x20},
    {78, "FINDW", TYPE_INTEGER, 0x03},
    {44, "FIRST", TYPE_NONE, 0x3F},
    {57, "FIX$", TYPE_STRING, 0x3F},
    {87, "FLT", TYPE_FLOAT, 0x3F},
    {270, "FONT", TYPE_NONE, 0x20},
    {58, "FREE", TYPE_INTEGER, 0x03},
    {272, "FREEALLOC", TYPE_NONE, 0x20},
    {0, nullptr, 0, 0},
    // G
    {190, "GAT", TYPE_NONE, 0x38},
    {218, "GBORDER", TYPE_NONE, 0x38},
    {198, "GBOX", TYPE_NONE, 0x38},
    {275, "GBUTTON", TYPE_NONE, 0x20},
    {217, "GCLOCK", TYPE_NONE, 0x38},
    {169, "GCLOSE", TYPE_NONE, 0x38},
    {189, "GCLS", TYPE_NONE, 0x38},
    {202, "GCOPY", TYPE_NONE, 0x38},
    {165, "GCREATE", TYPE_INTEGER, 0x38},
    {166, "GCREATEBIT", TYPE_INTEGER, 0x38},
    {277, "GDRAWOBJECT", TYPE_NONE, 0x20},
    {59, "GEN$", TYPE_STRING, 0x3F},
    {60, "GET", TYPE_INTEGER, 0x3F},
    {61, "GET$", TYPE_STRING, 0x3F},
    {239, "GETCMD$", TYPE_STRING, 0x30},
    {214, "GETEVENT", TYPE_NONE, 0x38},
    {274, "GETLIBH", TYPE_INTEGER, 0x20},
    {200, "GFILL", TYPE_NONE, 0x38},
    {174, "GFONT", TYPE_NONE, 0x38},
    {176, "GGMODE", TYPE_NONE, 0x38},
    {273, "GGREY", TYPE_NONE, 0x20},
    {185, "GHEIGHT", TYPE_INTEGER, 0x38},
    {181, "GIDENTITY", TYPE_INTEGER, 0x38},
    {188, "GINFO", TYPE_NONE, 0x38},
    {220, "GINVERT", TYPE_NONE, 0x38},
    {221, "GIPRINT", TYPE_NONE, 0x38},
    {196, "GLINEBY", TYPE_NONE, 0x38},
    {197, "GLINETO", TYPE_NONE, 0x38},
    {167, "GLOADBIT", TYPE_INTEGER, 0x38},
    {173, "GLOADFONT", TYPE_INTEGER, 0x38},
    {3, "GLOBAL", TYPE_NONE, 0x3F},
    {191, "GMOVE", TYPE_NONE, 0x38},
    {179, "GORDER", TYPE_NONE, 0x38},
    {186, "GORIGINX", TYPE_INTEGER, 0x38},
    {187, "GORIGINY", TYPE_INTEGER, 0x38},
    {9, "GOTO", TYPE_NONE, 0x3F},
    {201, "GPATT", TYPE_NONE, 0x38},
    {216, "GPEEKLINE", TYPE_NONE, 0x38},
    {199, "GPOLY", TYPE_NONE, 0x38},
    {193, "GPRINT", TYPE_NONE, 0x38},
    {195, "GPRINTB", TYPE_NONE, 0x38},
    {194, "GPRINTCLIP", TYPE_INTEGER, 0x38},
    {180, "GRANK", TYPE_INTEGER, 0x38},
    {168, "GSAVEBIT", TYPE_NONE, 0x38},
    {203, "GSCROLL", TYPE_NONE, 0x38},
    {171, "GSETWIN", TYPE_NONE, 0x38},
    {178, "GSTYLE", TYPE_NONE, 0x38},
    {177, "GTMODE", TYPE_NONE, 0x38},
    {192, "GTWIDTH", TYPE_INTEGER, 0x38},
    {175, "GUNLOADFONT", TYPE_NONE, 0x38},
    {204, "GUPDATE", TYPE_NONE, 0x38},
    {170, "GUSE", TYPE_NONE, 0x38},
    {172, "GVISIBLE", TYPE_NONE, 0x38},
    {184, "GWIDTH", TYPE_INTEGER, 0x38},
    {182, "GX", TYPE_INTEGER, 0x38},
    {276, "GXBORDER", TYPE_NONE, 0x20},
    {219, "GXPRINT", TYPE_NONE, 0x38},
    {183, "GY", TYPE_INTEGER, 0x38},
    {0, nullptr, 0, 0},
    // H
    {99, "HEX$", TYPE_STRING, 0x3F},
    {103, "HOUR", TYPE_INTEGER, 0x3F},
    {0, nullptr, 0, 0},
    // I
    {88, "IABS", TYPE_INTEGER, 0x3F},
    {250, "ICON", TYPE_NONE, 0x30},
    {10, "IF", TYPE_NONE, 0x3F},
    {24, "INPUT", TYPE_NONE, 0x3F},
    {89, "INT", TYPE_INTEGER, 0x3F},
    {90, "INTF", TYPE_FLOAT, 0x3F},
    {143, "IOA", TYPE_INTEGER, 0x3C},
    {278, "IOC", TYPE_NONE, 0x20},
    {279, "IOCANCEL", TYPE_NONE, 0x20},
    {138, "IOCLOSE", TYPE_INTEGER, 0x3C},
    {137, "IOOPEN", TYPE_INTEGER, 0x3C},
    {139, "IOREAD", TYPE_INTEGER, 0x3C},
    {141, "IOSEEK", TYPE_INTEGER, 0x3C},
    {145, "IOSIGNAL", TYPE_NONE, 0x3C},
    {142, "IOW", TYPE_INTEGER, 0x3C},
    {144, "IOWAIT", TYPE_NONE, 0x3C},
    {208, "IOWAITSTAT", TYPE_NONE, 0x38},
    {140, "IOWRITE", TYPE_INTEGER, 0x3C},
    {209, "IOYIELD", TYPE_NONE, 0x38},
    {0, nullptr, 0, 0},
    // J
    {0, nullptr, 0, 0},
    // K
    {62, "KEY", TYPE_INTEGER, 0x3F},
    {63, "KEY$", TYPE_STRING, 0x3F},
    {148, "KEYA", TYPE_INTEGER, 0x3C},
    {149, "KEYC", TYPE_INTEGER, 0x3C},
    {150, "KMOD", TYPE_INTEGER, 0x3C},
    {25, "KSTAT", TYPE_NONE, 0x03},
    {0, nullptr, 0, 0},
    // L
    {46, "LAST", TYPE_NONE, 0x3F},
    {151, "LCLOSE", TYPE_NONE, 0x3C},
    {108, "LEFT$", TYPE_STRING, 0x3F},
    {111, "LEN", TYPE_INTEGER, 0x3F},
    {282, "LENALLOC", TYPE_INTEGER, 0x20},
    {281, "LINKLIB", TYPE_NONE, 0x20},
    {91, "LN", TYPE_FLOAT, 0x3F},
    {280, "LOADLIB", TYPE_INTEGER, 0x20},
    {152, "LOADM", TYPE_NONE, 0x3C},
    {112, "LOC", TYPE_INTEGER, 0x3F},
    {2, "LOCAL", TYPE_NONE, 0x3F},
    {240, "LOCK", TYPE_NONE, 0x30},
    {92, "LOG", TYPE_FLOAT, 0x3F},
    {153, "LOPEN", TYPE_NONE, 0x3C},
    {113, "LOWER$", TYPE_STRING, 0x3F},
    {30, "LPRINT", TYPE_NONE, 0x3F},
    {0, nullptr, 0, 0},
    // M
    {126, "MAX", TYPE_FLOAT, 0x3E},
    {244, "MCARD", TYPE_NONE, 0x30},
    {128, "MEAN", TYPE_FLOAT, 0x3E},
    {65, "MENU", TYPE_INTEGER, 0x33},
    {66, "MENUN", TYPE_INTEGER, 0x03},
    {109, "MID$", TYPE_STRING, 0x3F},
    {127, "MIN", TYPE_FLOAT, 0x3E},
    {245, "MINIT", TYPE_NONE, 0x30},
    {102, "MINUTE", TYPE_INTEGER, 0x3F},
    {223, "MKDIR", TYPE_NONE, 0x38},
    {105, "MONTH", TYPE_INTEGER, 0x3F},
    {135, "MONTH$", TYPE_STRING, 0x3E},
    {0, nullptr, 0, 0},
    // N
    {283, "NEWOBJ", TYPE_INTEGER, 0x20},
    {284, "NEWOBJH", TYPE_INTEGER, 0x20},
    {47, "NEXT", TYPE_NONE, 0x3F},
    {6, "NOT", TYPE_NONE, 0x3F},
    {64, "NUM$", TYPE_STRING, 0x3F},
    {0, nullptr, 0, 0},
    // O
    {285, "ODBINFO", TYPE_NONE, 0x20},
    {26, "OFF", TYPE_NONE, 0x3F},
    {27, "ON", TYPE_NONE, 0x3F},
    {35, "ONERR", TYPE_NONE, 0x3F},
    {45, "OPEN", TYPE_NONE, 0x3F},
    {154, "OPENR", TYPE_NONE, 0x3C},
    {5, "OR", TYPE_NONE, 0x3F},
    {205, "OS", TYPE_INTEGER, 0x38},
    {0, nullptr, 0, 0},
    // P
    {211, "PARSE$", TYPE_STRING, 0x38},
    {248, "PATH", TYPE_NONE, 0x30},
    {28, "PAUSE", TYPE_NONE, 0x3F},
    {157, "PEEK$", TYPE_STRING, 0x3C},
    {117, "PEEKB", TYPE_INTEGER, 0x3F},
    {156, "PEEKF", TYPE_FLOAT, 0x3C},
    {155, "PEEKL", TYPE_LONG, 0x3C},
    {118, "PEEKW", TYPE_INTEGER, 0x3F},
    {93, "PI", TYPE_FLOAT, 0x3F},
    {160, "POKE$", TYPE_STRING, 0x3C},
    {53, "POKEB", TYPE_NONE, 0x3F},
    {159, "POKEF", TYPE_FLOAT, 0x3C},
    {158, "POKEL", TYPE_LONG, 0x3C},
    {54, "POKEW", TYPE_NONE, 0x3F},
    {79, "POS", TYPE_INTEGER, 0x3F},
    {49, "POSITION", TYPE_NONE, 0x3F},
    {286, "POSSPRITE", TYPE_NONE, 0x20},
    {29, "PRINT", TYPE_NONE, 0x3F},
    {163, "PROC", TYPE_NONE, 0x3C},
    {0, nullptr, 0, 0},
    // Q
    {0, nullptr, 0, 0},
    // R
    {94, "RAD", TYPE_FLOAT, 0x3F},
    {36, "RAISE", TYPE_NONE, 0x3F},
    {31, "RANDOMIZE", TYPE_NONE, 0x3F},
    {287, "REALLOC", TYPE_INTEGER, 0x20},
    {80, "RECSIZE", TYPE_INTEGER, 0x3F},
    {1, "REM", TYPE_NONE, 0x3F},
    {50, "RENAME", TYPE_NONE, 0x3F},
    {115, "REPT$", TYPE_STRING, 0x3F},
    {32, "RETURN", TYPE_NONE, 0x3F},
    {110, "RIGHT$", TYPE_STRING, 0x3F},
    {224, "RMDIR", TYPE_NONE, 0x38},
    {95, "RND", TYPE_FLOAT, 0x3F},
    {0, nullptr, 0, 0},
    // S
    {121, "SCI$", TYPE_STRING, 0x3F},
    {161, "SCREEN", TYPE_NONE, 0x3C},
    {288, "SCREENINFO", TYPE_NONE, 0x20},
    {101, "SECOND", TYPE_INTEGER, 0x3F},
    {213, "SECSTODATE", TYPE_NONE, 0x38},
    {291, "SEND", TYPE_INTEGER, 0x20},
    {243, "SETNAME", TYPE_NONE, 0x30},
    {225, "SETPATH", TYPE_NONE, 0x38},
    {96, "SIN", TYPE_FLOAT, 0x3F},
    {67, "SPACE", TYPE_FLOAT, 0x3F},
    {97, "SQR", TYPE_FLOAT, 0x3F},
    {241, "STATUSWIN", TYPE_NONE, 0x30},
    {289, "STATWININFO", TYPE_INTEGER, 0x20},
    {129, "STD", TYPE_FLOAT, 0x3E},
    {33, "STOP", TYPE_NONE, 0x3F},
    {290, "STYLE", TYPE_NONE, 0x20},
    {130, "SUM", TYPE_FLOAT, 0x3E},
    {0, nullptr, 0, 0},
    // T
    {98, "TAN", TYPE_FLOAT, 0x3F},
    {215, "TESTEVENT", TYPE_INTEGER, 0x38},
    {37, "TRAP", TYPE_NONE, 0x3F},
    {247, "TYPE", TYPE_NONE, 0x30},
    {0, nullptr, 0, 0},
    // U
    {294, "UADD", TYPE_INTEGER, 0x20},
    {34, "UDG", TYPE_NONE, 0x02},
    {293, "UNLOADLIB", TYPE_INTEGER, 0x20},
    {162, "UNLOADM", TYPE_NONE, 0x3C},
    {8, "UNTIL", TYPE_NONE, 0x3F},
    {51, "UPDATE", TYPE_NONE, 0x3F},
    {114, "UPPER$", TYPE_STRING, 0x3F},
    {52, "USE", TYPE_NONE, 0x3F},
    {292, "USESPRITE", TYPE_NONE, 0x20},
    {119, "USR", TYPE_INTEGER, 0x3F},
    {120, "USR$", TYPE_STRING, 0x3F},
    {295, "USUB", TYPE_INTEGER, 0x20},
    {0, nullptr, 0, 0},
    // V
    {116, "VAL", TYPE_FLOAT, 0x3F},
    {131, "VAR", TYPE_FLOAT, 0x3E},
    {206, "VECTOR", TYPE_NONE, 0x38},
    {68, "VIEW", TYPE_INTEGER, 0x03},
    {0, nullptr, 0, 0},
    // W
    {136, "WEEK", TYPE_INTEGER, 0x3E},
    {14, "WHILE", TYPE_NONE, 0x3F},
    {0, nullptr, 0, 0},
    // X
    {0, nullptr, 0, 0},
    // Y
    {106, "YEAR", TYPE_INTEGER, 0x3F},
    {0, nullptr, 0, 0},
    // Z
    {0, nullptr, 0, 0},
    {0, nullptr, 0, 0},
};

namespace {

constexpr std::array<const KeywordEntry*, 32> build_keyword_index() {
    std::array<const KeywordEntry*, 32> index{};
    const KeywordEntry* end_row = &keyword_table[KEYWORD_TABLE_ROWS - 1];
    for (auto& group : index)
        group = end_row;
    int row = 0;
    for (int letter = 1; letter <= 26; ++letter) {
        index[letter] = &keyword_table[row];
        while (keyword_table[row].id != 0)
            ++row;
        ++row;
    }
    return index;
}

constexpr bool keyword_table_is_sound() {
    std::array<bool, KEYWORD_COUNT + 1> seen{};
    int row = 0;
    int keywords = 0;
    for (int letter = 0; letter < 26; ++letter) {
        for (; keyword_table[row].id != 0; ++row) {
            const KeywordEntry& entry = keyword_table[row];
            if (entry.id > KEYWORD_COUNT || seen[entry.id])
                return false;
            if (entry.name[0] != 'A' + letter || entry.mask == 0)
                return false;
            if (entry.table_class < TYPE_FLOAT || entry.table_class > TYPE_NONE)
                return false;
            seen[entry.id] = true;
            ++keywords;
        }
        if (keyword_table[row].name != nullptr || keyword_table[row].mask != 0)
            return false;
        ++row;
    }
    return keywords == KEYWORD_COUNT && row == KEYWORD_TABLE_ROWS - 1 && keyword_table[row].id == 0;
}
static_assert(keyword_table_is_sound(), "keyword_table is out of step with its groups or ids");

constexpr std::array<const KeywordEntry*, 32> keyword_groups = build_keyword_index();

// Every row by name, linear probing from the name's hash. Names are unique,
// so a lookup answers what walking the group of its first character would.
constexpr std::array<const KeywordEntry*, KEYWORD_HASH_SLOTS> build_keyword_slots() {
    std::array<const KeywordEntry*, KEYWORD_HASH_SLOTS> table{};
    for (const KeywordEntry& row : keyword_table) {
        if (row.id == 0)
            continue;
        std::size_t i = txt_hash(row.name) & (KEYWORD_HASH_SLOTS - 1);
        while (table[i] != nullptr)
            i = (i + 1) & (KEYWORD_HASH_SLOTS - 1);
        table[i] = &row;
    }
    return table;
}

}  // namespace

constexpr std::array<const KeywordEntry*, KEYWORD_HASH_SLOTS> keyword_slots = build_keyword_slots();

const KeywordEntry* const keyword_index[32] = {
    keyword_groups[0],  keyword_groups[1],  keyword_groups[2],  keyword_groups[3],
    keyword_groups[4],  keyword_groups[5],  keyword_groups[6],  keyword_groups[7],
    keyword_groups[8],  keyword_groups[9],  keyword_groups[10], keyword_groups[11],
    keyword_groups[12], keyword_groups[13], keyword_groups[14], keyword_groups[15],
    keyword_groups[16], keyword_groups[17], keyword_groups[18], keyword_groups[19],
    keyword_groups[20], keyword_groups[21], keyword_groups[22], keyword_groups[23],
    keyword_groups[24], keyword_groups[25], keyword_groups[26], keyword_groups[27],
    keyword_groups[28], keyword_groups[29], keyword_groups[30], keyword_groups[31],
};

}  // namespace zs
