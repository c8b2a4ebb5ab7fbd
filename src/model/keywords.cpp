// Keyword lookup with the target rules, the machine table and the result
// types that depend on the target. The rows themselves are in
// keyword_table.cpp.
#include "model/keywords.h"

#include <array>
#include <cstring>
#include <string>

#include "driver/diagnostics.h"
#include "driver/message_codes.h"
#include "model/model.h"
#include "options/settings.h"

namespace zs {

const MachineEntry machine_table[] = {
    {MACHINE_QV_JW, "Varnel Handrel QV or JW"},
    {MACHINE_NJ, "Varnel Handrel NJ or NJX"},
    {MACHINE_DK, "Varnel KORO Machines with standard DK ZEL"},
    {MACHINE_DK_G, "Varnel KORO Machines with ZEL /g (ZEL with graphics)"},
    {MACHINE_DK_W, "Varnel KORO Machines with ZEL /w (ZEL with WIMP)"},
    {MACHINE_DK_WA, "Varnel KORO Machines with ZEL /wa (ZEL /w for Vexel 7)"},
    {0, nullptr},
};

const std::uint16_t mask_neutral_keywords[MASK_NEUTRAL_COUNT] = {
    KW_PROC, KW_ENDP, KW_LOADM, KW_UNLOADM, KW_APP, KW_TYPE, KW_PATH, KW_EXT, KW_ICON, KW_ENDA,
};

bool declaration_pass_active = false;

namespace {

// Result type that a target puts in place of a row's class; 0 keeps it.
std::array<std::uint16_t, KEYWORD_COUNT + 1> class_on_target{};

// The rows of a group by name: an open-addressing table over every row,
// built once. Names are unique, so it answers what walking the group of
// the first character answers, without a string compare per row.
constexpr std::size_t KEYWORD_HASH_SLOTS = 1024;  // a power of two above 3 x 295

std::size_t keyword_hash(std::string_view name) {
    std::size_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h & (KEYWORD_HASH_SLOTS - 1);
}

const std::array<const KeywordEntry*, KEYWORD_HASH_SLOTS>& keyword_slots() {
    static const auto slots = [] {
        std::array<const KeywordEntry*, KEYWORD_HASH_SLOTS> table{};
        for (const KeywordEntry& row : keyword_table) {
            if (row.id == 0)
                continue;
            std::size_t i = keyword_hash(row.name);
            while (table[i] != nullptr)
                i = (i + 1) & (KEYWORD_HASH_SLOTS - 1);
            table[i] = &row;
        }
        return table;
    }();
    return slots;
}

}  // namespace

const KeywordEntry* kw_lookup(std::string_view name) {
    if (name.empty())
        return nullptr;
    const auto& slots = keyword_slots();
    for (std::size_t i = keyword_hash(name);; i = (i + 1) & (KEYWORD_HASH_SLOTS - 1)) {
        const KeywordEntry* row = slots[i];
        if (row == nullptr)
            return nullptr;
        if (std::strncmp(row->name, name.data(), name.size()) == 0 &&
            row->name[name.size()] == '\0') {
            return row;
        }
    }
}

bool kw_is_mask_neutral(std::uint16_t id) {
    for (std::uint16_t neutral : mask_neutral_keywords) {
        if (neutral == id)
            return true;
    }
    return false;
}

// The narrowing happens before the target test, but with the target worked
// out the test can never fail (0xFF holds every mask), so a keyword either
// narrows the mask or is refused, never both.
const KeywordEntry* kw_find(std::string_view name) {
    const KeywordEntry* row = kw_lookup(name);
    if (row == nullptr)
        return nullptr;
    if (target_machine == TARGET_WORK_OUT && !kw_is_mask_neutral(row->id)) {
        machine_mask = static_cast<std::int16_t>(machine_mask & row->mask);
    }
    if ((row->mask & target_machine) == 0) {
        if (declaration_pass_active) {
            diag_report(MSG_KEYWORD_ELSEWHERE, current_preprocessor, std::string(name).c_str());
        }
        return nullptr;
    }
    return row;
}

std::uint16_t kw_class(const KeywordEntry* entry) {
    std::uint16_t adjusted = class_on_target[entry->id];
    return adjusted != 0 ? adjusted : entry->table_class;
}

void kw_adjust_for_target() {
    if ((target_machine & HANDREL_MACHINES) != 0)
        return;
    for (const char* name : {"INT", "IABS", "DAYS", "SPACE"}) {
        const KeywordEntry* row = kw_lookup(name);
        if (row == nullptr) {
            diag_report(MSG_KEYWORD_MISSING, nullptr, name);
            continue;
        }
        class_on_target[row->id] = TYPE_LONG;
    }
}

void kw_reset() {
    class_on_target.fill(0);
    declaration_pass_active = false;
}

}  // namespace zs
