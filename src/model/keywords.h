// The keyword table and the target machines. Every ZEL keyword has a row
// with its id (which becomes its token's kind), the type of value it yields
// and the set of machine families that know it. `kw_find` applies the target
// rules: with the target worked out each keyword met narrows `machine_mask`;
// with a chosen target a keyword the target lacks is an ordinary name.
//
// The rows are constant data (keyword_table.cpp); the only thing a target
// changes is the result type of four keywords, which a run keeps in its
// `KeywordRules` and reads through `kw_class`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zs {

class Program;

/// A set of machine bits.
using MachineMask = std::uint16_t;

inline constexpr MachineMask MACHINE_QV_JW = 0x01;
inline constexpr MachineMask MACHINE_NJ = 0x02;
inline constexpr MachineMask MACHINE_DK = 0x04;
inline constexpr MachineMask MACHINE_DK_G = 0x08;
inline constexpr MachineMask MACHINE_DK_W = 0x10;
inline constexpr MachineMask MACHINE_DK_WA = 0x20;
/// The four KORO families.
inline constexpr MachineMask KORO_MACHINES = 0x3C;
/// The two Handrel families.
inline constexpr MachineMask HANDREL_MACHINES = 0x03;

/// One row of `machine_table`: a machine bit and its description.
struct MachineEntry {
    MachineMask bit;
    const char* description;
};
/// The six families in report order, ended by a row with bit 0.
extern const MachineEntry machine_table[];

/// One keyword row; a row of id 0 ends a group.
struct KeywordEntry {
    std::uint16_t id;           ///< 1 to 295: the kind of the keyword's token
    const char* name;           ///< upper case, with '$' where it has one
    std::uint16_t table_class;  ///< TYPE_FLOAT .. TYPE_NONE as listed (see kw_class)
    MachineMask mask;           ///< families that know the keyword; never 0
};

/// Number of keyword rows, of rows in the table (with the group ends and
/// the final end row), and the kind that follows the last keyword id.
inline constexpr int KEYWORD_COUNT = 295;
inline constexpr int KEYWORD_TABLE_ROWS = KEYWORD_COUNT + 26 + 1;

/// The rows grouped by first letter A to Z, each group ended by an all-zero
/// row, and one further all-zero row.
extern const KeywordEntry keyword_table[KEYWORD_TABLE_ROWS];
/// The group for (first character AND 0x1F): 1 to 26 the letters A to Z, the
/// rest the final (empty) row.
extern const KeywordEntry* const keyword_index[32];

/// Ids of the keywords that never narrow `machine_mask`.
extern const std::uint16_t mask_neutral_keywords[];
inline constexpr std::size_t MASK_NEUTRAL_COUNT = 10;

/// Slots of the open-addressed index of every row by name (a power of
/// two above 3 x 295), filled at compile time in keyword_table.cpp.
inline constexpr std::size_t KEYWORD_HASH_SLOTS = 1024;
extern const std::array<const KeywordEntry*, KEYWORD_HASH_SLOTS> keyword_slots;

/// The keyword rules of one run.
struct KeywordRules {
    /// Result type that the target puts in place of a row's class; 0 keeps it.
    std::array<std::uint16_t, KEYWORD_COUNT + 1> class_on_target{};
    /// Set by the declaration pass while it runs: only then does a keyword
    /// that the target lacks give warning 108.
    bool declaration_pass_active = false;
};

/// The row of a keyword, with the machine rules applied (narrowing of the
/// settings' `machine_mask`, warning 108 at the position being read); none
/// when the name is no keyword on the target. Only names without suffix or
/// ending in '$' can be keywords; the caller does not look up others.
const KeywordEntry* kw_find(Program& program, std::string_view name);

/// The row of a keyword name, without any machine rule (none if missing).
const KeywordEntry* kw_lookup(std::string_view name);
/// The same, given `txt_hash(name)`.
const KeywordEntry* kw_lookup(std::string_view name, std::uint32_t hash);
/// `kw_find` given `txt_hash(name)` (a scanner that has it at hand).
const KeywordEntry* kw_find(Program& program, std::string_view name, std::uint32_t hash);

/// The type of value a keyword yields on the run's target.
std::uint16_t kw_class(const KeywordRules& rules, const KeywordEntry* entry);

/// True for the ids of `mask_neutral_keywords`.
bool kw_is_mask_neutral(std::uint16_t id);

/// Once after the settings are validated: on a KORO target INT, IABS, DAYS
/// and SPACE yield 32-bit integers. A missing name is error 203.
void kw_adjust_for_target(Program& program);

/// Keyword ids ('$' written _S).
inline constexpr std::int16_t KW_REM = 1;
inline constexpr std::int16_t KW_LOCAL = 2;
inline constexpr std::int16_t KW_GLOBAL = 3;
inline constexpr std::int16_t KW_AND = 4;
inline constexpr std::int16_t KW_OR = 5;
inline constexpr std::int16_t KW_NOT = 6;
inline constexpr std::int16_t KW_DO = 7;
inline constexpr std::int16_t KW_UNTIL = 8;
inline constexpr std::int16_t KW_GOTO = 9;
inline constexpr std::int16_t KW_IF = 10;
inline constexpr std::int16_t KW_ELSEIF = 11;
inline constexpr std::int16_t KW_ELSE = 12;
inline constexpr std::int16_t KW_ENDIF = 13;
inline constexpr std::int16_t KW_WHILE = 14;
inline constexpr std::int16_t KW_ENDWH = 15;
inline constexpr std::int16_t KW_BREAK = 16;
inline constexpr std::int16_t KW_CONTINUE = 17;
inline constexpr std::int16_t KW_AT = 18;
inline constexpr std::int16_t KW_BEEP = 19;
inline constexpr std::int16_t KW_CLS = 20;
inline constexpr std::int16_t KW_CURSOR = 21;
inline constexpr std::int16_t KW_EDIT = 22;
inline constexpr std::int16_t KW_ESCAPE = 23;
inline constexpr std::int16_t KW_INPUT = 24;
inline constexpr std::int16_t KW_KSTAT = 25;
inline constexpr std::int16_t KW_OFF = 26;
inline constexpr std::int16_t KW_ON = 27;
inline constexpr std::int16_t KW_PAUSE = 28;
inline constexpr std::int16_t KW_PRINT = 29;
inline constexpr std::int16_t KW_LPRINT = 30;
inline constexpr std::int16_t KW_RANDOMIZE = 31;
inline constexpr std::int16_t KW_RETURN = 32;
inline constexpr std::int16_t KW_STOP = 33;
inline constexpr std::int16_t KW_UDG = 34;
inline constexpr std::int16_t KW_ONERR = 35;
inline constexpr std::int16_t KW_RAISE = 36;
inline constexpr std::int16_t KW_TRAP = 37;
inline constexpr std::int16_t KW_APPEND = 38;
inline constexpr std::int16_t KW_CREATE = 39;
inline constexpr std::int16_t KW_CLOSE = 40;
inline constexpr std::int16_t KW_COPY = 41;
inline constexpr std::int16_t KW_DELETE = 42;
inline constexpr std::int16_t KW_ERASE = 43;
inline constexpr std::int16_t KW_FIRST = 44;
inline constexpr std::int16_t KW_OPEN = 45;
inline constexpr std::int16_t KW_LAST = 46;
inline constexpr std::int16_t KW_NEXT = 47;
inline constexpr std::int16_t KW_BACK = 48;
inline constexpr std::int16_t KW_POSITION = 49;
inline constexpr std::int16_t KW_RENAME = 50;
inline constexpr std::int16_t KW_UPDATE = 51;
inline constexpr std::int16_t KW_USE = 52;
inline constexpr std::int16_t KW_POKEB = 53;
inline constexpr std::int16_t KW_POKEW = 54;
inline constexpr std::int16_t KW_CHR_S = 55;
inline constexpr std::int16_t KW_CLOCK = 56;
inline constexpr std::int16_t KW_FIX_S = 57;
inline constexpr std::int16_t KW_FREE = 58;
inline constexpr std::int16_t KW_GEN_S = 59;
inline constexpr std::int16_t KW_GET = 60;
inline constexpr std::int16_t KW_GET_S = 61;
inline constexpr std::int16_t KW_KEY = 62;
inline constexpr std::int16_t KW_KEY_S = 63;
inline constexpr std::int16_t KW_NUM_S = 64;
inline constexpr std::int16_t KW_MENU = 65;
inline constexpr std::int16_t KW_MENUN = 66;
inline constexpr std::int16_t KW_SPACE = 67;
inline constexpr std::int16_t KW_VIEW = 68;
inline constexpr std::int16_t KW_ERR = 69;
inline constexpr std::int16_t KW_ERR_S = 70;
inline constexpr std::int16_t KW_COUNT = 71;
inline constexpr std::int16_t KW_DIR_S = 72;
inline constexpr std::int16_t KW_DIRW_S = 73;
inline constexpr std::int16_t KW_DISP = 74;
inline constexpr std::int16_t KW_EOF = 75;
inline constexpr std::int16_t KW_EXIST = 76;
inline constexpr std::int16_t KW_FIND = 77;
inline constexpr std::int16_t KW_FINDW = 78;
inline constexpr std::int16_t KW_POS = 79;
inline constexpr std::int16_t KW_RECSIZE = 80;
inline constexpr std::int16_t KW_ABS = 81;
inline constexpr std::int16_t KW_ADDR = 82;
inline constexpr std::int16_t KW_ATAN = 83;
inline constexpr std::int16_t KW_COS = 84;
inline constexpr std::int16_t KW_DEG = 85;
inline constexpr std::int16_t KW_EXP = 86;
inline constexpr std::int16_t KW_FLT = 87;
inline constexpr std::int16_t KW_IABS = 88;
inline constexpr std::int16_t KW_INT = 89;
inline constexpr std::int16_t KW_INTF = 90;
inline constexpr std::int16_t KW_LN = 91;
inline constexpr std::int16_t KW_LOG = 92;
inline constexpr std::int16_t KW_PI = 93;
inline constexpr std::int16_t KW_RAD = 94;
inline constexpr std::int16_t KW_RND = 95;
inline constexpr std::int16_t KW_SIN = 96;
inline constexpr std::int16_t KW_SQR = 97;
inline constexpr std::int16_t KW_TAN = 98;
inline constexpr std::int16_t KW_HEX_S = 99;
inline constexpr std::int16_t KW_DATIM_S = 100;
inline constexpr std::int16_t KW_SECOND = 101;
inline constexpr std::int16_t KW_MINUTE = 102;
inline constexpr std::int16_t KW_HOUR = 103;
inline constexpr std::int16_t KW_DAY = 104;
inline constexpr std::int16_t KW_MONTH = 105;
inline constexpr std::int16_t KW_YEAR = 106;
inline constexpr std::int16_t KW_ASC = 107;
inline constexpr std::int16_t KW_LEFT_S = 108;
inline constexpr std::int16_t KW_MID_S = 109;
inline constexpr std::int16_t KW_RIGHT_S = 110;
inline constexpr std::int16_t KW_LEN = 111;
inline constexpr std::int16_t KW_LOC = 112;
inline constexpr std::int16_t KW_LOWER_S = 113;
inline constexpr std::int16_t KW_UPPER_S = 114;
inline constexpr std::int16_t KW_REPT_S = 115;
inline constexpr std::int16_t KW_VAL = 116;
inline constexpr std::int16_t KW_PEEKB = 117;
inline constexpr std::int16_t KW_PEEKW = 118;
inline constexpr std::int16_t KW_USR = 119;
inline constexpr std::int16_t KW_USR_S = 120;
inline constexpr std::int16_t KW_SCI_S = 121;
inline constexpr std::int16_t KW_COPYW = 122;
inline constexpr std::int16_t KW_DELETEW = 123;
inline constexpr std::int16_t KW_ACOS = 124;
inline constexpr std::int16_t KW_ASIN = 125;
inline constexpr std::int16_t KW_MAX = 126;
inline constexpr std::int16_t KW_MIN = 127;
inline constexpr std::int16_t KW_MEAN = 128;
inline constexpr std::int16_t KW_STD = 129;
inline constexpr std::int16_t KW_SUM = 130;
inline constexpr std::int16_t KW_VAR = 131;
inline constexpr std::int16_t KW_DAYS = 132;
inline constexpr std::int16_t KW_DAYNAME_S = 133;
inline constexpr std::int16_t KW_DOW = 134;
inline constexpr std::int16_t KW_MONTH_S = 135;
inline constexpr std::int16_t KW_WEEK = 136;
inline constexpr std::int16_t KW_IOOPEN = 137;
inline constexpr std::int16_t KW_IOCLOSE = 138;
inline constexpr std::int16_t KW_IOREAD = 139;
inline constexpr std::int16_t KW_IOWRITE = 140;
inline constexpr std::int16_t KW_IOSEEK = 141;
inline constexpr std::int16_t KW_IOW = 142;
inline constexpr std::int16_t KW_IOA = 143;
inline constexpr std::int16_t KW_IOWAIT = 144;
inline constexpr std::int16_t KW_IOSIGNAL = 145;
inline constexpr std::int16_t KW_CALL = 146;
inline constexpr std::int16_t KW_COMPRESS = 147;
inline constexpr std::int16_t KW_KEYA = 148;
inline constexpr std::int16_t KW_KEYC = 149;
inline constexpr std::int16_t KW_KMOD = 150;
inline constexpr std::int16_t KW_LCLOSE = 151;
inline constexpr std::int16_t KW_LOADM = 152;
inline constexpr std::int16_t KW_LOPEN = 153;
inline constexpr std::int16_t KW_OPENR = 154;
inline constexpr std::int16_t KW_PEEKL = 155;
inline constexpr std::int16_t KW_PEEKF = 156;
inline constexpr std::int16_t KW_PEEK_S = 157;
inline constexpr std::int16_t KW_POKEL = 158;
inline constexpr std::int16_t KW_POKEF = 159;
inline constexpr std::int16_t KW_POKE_S = 160;
inline constexpr std::int16_t KW_SCREEN = 161;
inline constexpr std::int16_t KW_UNLOADM = 162;
inline constexpr std::int16_t KW_PROC = 163;
inline constexpr std::int16_t KW_ENDP = 164;
inline constexpr std::int16_t KW_GCREATE = 165;
inline constexpr std::int16_t KW_GCREATEBIT = 166;
inline constexpr std::int16_t KW_GLOADBIT = 167;
inline constexpr std::int16_t KW_GSAVEBIT = 168;
inline constexpr std::int16_t KW_GCLOSE = 169;
inline constexpr std::int16_t KW_GUSE = 170;
inline constexpr std::int16_t KW_GSETWIN = 171;
inline constexpr std::int16_t KW_GVISIBLE = 172;
inline constexpr std::int16_t KW_GLOADFONT = 173;
inline constexpr std::int16_t KW_GFONT = 174;
inline constexpr std::int16_t KW_GUNLOADFONT = 175;
inline constexpr std::int16_t KW_GGMODE = 176;
inline constexpr std::int16_t KW_GTMODE = 177;
inline constexpr std::int16_t KW_GSTYLE = 178;
inline constexpr std::int16_t KW_GORDER = 179;
inline constexpr std::int16_t KW_GRANK = 180;
inline constexpr std::int16_t KW_GIDENTITY = 181;
inline constexpr std::int16_t KW_GX = 182;
inline constexpr std::int16_t KW_GY = 183;
inline constexpr std::int16_t KW_GWIDTH = 184;
inline constexpr std::int16_t KW_GHEIGHT = 185;
inline constexpr std::int16_t KW_GORIGINX = 186;
inline constexpr std::int16_t KW_GORIGINY = 187;
inline constexpr std::int16_t KW_GINFO = 188;
inline constexpr std::int16_t KW_GCLS = 189;
inline constexpr std::int16_t KW_GAT = 190;
inline constexpr std::int16_t KW_GMOVE = 191;
inline constexpr std::int16_t KW_GTWIDTH = 192;
inline constexpr std::int16_t KW_GPRINT = 193;
inline constexpr std::int16_t KW_GPRINTCLIP = 194;
inline constexpr std::int16_t KW_GPRINTB = 195;
inline constexpr std::int16_t KW_GLINEBY = 196;
inline constexpr std::int16_t KW_GLINETO = 197;
inline constexpr std::int16_t KW_GBOX = 198;
inline constexpr std::int16_t KW_GPOLY = 199;
inline constexpr std::int16_t KW_GFILL = 200;
inline constexpr std::int16_t KW_GPATT = 201;
inline constexpr std::int16_t KW_GCOPY = 202;
inline constexpr std::int16_t KW_GSCROLL = 203;
inline constexpr std::int16_t KW_GUPDATE = 204;
inline constexpr std::int16_t KW_OS = 205;
inline constexpr std::int16_t KW_VECTOR = 206;
inline constexpr std::int16_t KW_ENDV = 207;
inline constexpr std::int16_t KW_IOWAITSTAT = 208;
inline constexpr std::int16_t KW_IOYIELD = 209;
inline constexpr std::int16_t KW_CMD_S = 210;
inline constexpr std::int16_t KW_PARSE_S = 211;
inline constexpr std::int16_t KW_DATETOSECS = 212;
inline constexpr std::int16_t KW_SECSTODATE = 213;
inline constexpr std::int16_t KW_GETEVENT = 214;
inline constexpr std::int16_t KW_TESTEVENT = 215;
inline constexpr std::int16_t KW_GPEEKLINE = 216;
inline constexpr std::int16_t KW_GCLOCK = 217;
inline constexpr std::int16_t KW_GBORDER = 218;
inline constexpr std::int16_t KW_GXPRINT = 219;
inline constexpr std::int16_t KW_GINVERT = 220;
inline constexpr std::int16_t KW_GIPRINT = 221;
inline constexpr std::int16_t KW_EVAL = 222;
inline constexpr std::int16_t KW_MKDIR = 223;
inline constexpr std::int16_t KW_RMDIR = 224;
inline constexpr std::int16_t KW_SETPATH = 225;
inline constexpr std::int16_t KW_DBUTTONS = 226;
inline constexpr std::int16_t KW_DCHOICE = 227;
inline constexpr std::int16_t KW_DDATE = 228;
inline constexpr std::int16_t KW_DEDIT = 229;
inline constexpr std::int16_t KW_DFILE = 230;
inline constexpr std::int16_t KW_DFLOAT = 231;
inline constexpr std::int16_t KW_DIALOG = 232;
inline constexpr std::int16_t KW_DINIT = 233;
inline constexpr std::int16_t KW_DLONG = 234;
inline constexpr std::int16_t KW_DPOSITION = 235;
inline constexpr std::int16_t KW_DTEXT = 236;
inline constexpr std::int16_t KW_DTIME = 237;
inline constexpr std::int16_t KW_DXINPUT = 238;
inline constexpr std::int16_t KW_GETCMD_S = 239;
inline constexpr std::int16_t KW_LOCK = 240;
inline constexpr std::int16_t KW_STATUSWIN = 241;
inline constexpr std::int16_t KW_BUSY = 242;
inline constexpr std::int16_t KW_SETNAME = 243;
inline constexpr std::int16_t KW_MCARD = 244;
inline constexpr std::int16_t KW_MINIT = 245;
inline constexpr std::int16_t KW_APP = 246;
inline constexpr std::int16_t KW_TYPE = 247;
inline constexpr std::int16_t KW_PATH = 248;
inline constexpr std::int16_t KW_EXT = 249;
inline constexpr std::int16_t KW_ICON = 250;
inline constexpr std::int16_t KW_ENDA = 251;
inline constexpr std::int16_t KW_ALERT = 252;
inline constexpr std::int16_t KW_APPENDSPRITE = 253;
inline constexpr std::int16_t KW_ALLOC = 254;
inline constexpr std::int16_t KW_ADJUSTALLOC = 255;
inline constexpr std::int16_t KW_CREATESPRITE = 256;
inline constexpr std::int16_t KW_CHANGESPRITE = 257;
inline constexpr std::int16_t KW_CLOSESPRITE = 258;
inline constexpr std::int16_t KW_CACHE = 259;
inline constexpr std::int16_t KW_CACHETIDY = 260;
inline constexpr std::int16_t KW_CACHEHDR = 261;
inline constexpr std::int16_t KW_CACHEREC = 262;
inline constexpr std::int16_t KW_DEFAULTWIN = 263;
inline constexpr std::int16_t KW_DIAMINIT = 264;
inline constexpr std::int16_t KW_DIAMPOS = 265;
inline constexpr std::int16_t KW_DRAWSPRITE = 266;
inline constexpr std::int16_t KW_ENTERSEND = 267;
inline constexpr std::int16_t KW_ENTERSEND0 = 268;
inline constexpr std::int16_t KW_FINDFIELD = 269;
inline constexpr std::int16_t KW_FONT = 270;
inline constexpr std::int16_t KW_FINDLIB = 271;
inline constexpr std::int16_t KW_FREEALLOC = 272;
inline constexpr std::int16_t KW_GGREY = 273;
inline constexpr std::int16_t KW_GETLIBH = 274;
inline constexpr std::int16_t KW_GBUTTON = 275;
inline constexpr std::int16_t KW_GXBORDER = 276;
inline constexpr std::int16_t KW_GDRAWOBJECT = 277;
inline constexpr std::int16_t KW_IOC = 278;
inline constexpr std::int16_t KW_IOCANCEL = 279;
inline constexpr std::int16_t KW_LOADLIB = 280;
inline constexpr std::int16_t KW_LINKLIB = 281;
inline constexpr std::int16_t KW_LENALLOC = 282;
inline constexpr std::int16_t KW_NEWOBJ = 283;
inline constexpr std::int16_t KW_NEWOBJH = 284;
inline constexpr std::int16_t KW_ODBINFO = 285;
inline constexpr std::int16_t KW_POSSPRITE = 286;
inline constexpr std::int16_t KW_REALLOC = 287;
inline constexpr std::int16_t KW_SCREENINFO = 288;
inline constexpr std::int16_t KW_STATWININFO = 289;
inline constexpr std::int16_t KW_STYLE = 290;
inline constexpr std::int16_t KW_SEND = 291;
inline constexpr std::int16_t KW_USESPRITE = 292;
inline constexpr std::int16_t KW_UNLOADLIB = 293;
inline constexpr std::int16_t KW_UADD = 294;
inline constexpr std::int16_t KW_USUB = 295;

}  // namespace zs
