// Keyword lookup with the target rules, the machine table and the result
// types that depend on the target. The rows themselves are in
// keyword_table.cpp.
#include "model/keywords.h"

#include <array>
#include <cstring>
#include <string>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "base/text.h"
#include "model/model.h"
#include "model/program.h"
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

const KeywordEntry* kw_lookup(std::string_view name) {
    return kw_lookup(name, txt_hash(name));
}

const KeywordEntry* kw_lookup(std::string_view name, std::uint32_t hash) {
    if (name.empty())
        return nullptr;
    for (std::size_t i = hash & (KEYWORD_HASH_SLOTS - 1);; i = (i + 1) & (KEYWORD_HASH_SLOTS - 1)) {
        const KeywordEntry* row = keyword_slots[i];
        if (row == nullptr)
            return nullptr;
        // Names are a few characters: compared here, with the terminator.
        const char* n = row->name;
        std::size_t k = 0;
        while (k < name.size() && n[k] == name[k])
            ++k;
        if (k == name.size() && n[k] == '\0')
            return row;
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
const KeywordEntry* kw_find(Program& program, std::string_view name) {
    return kw_find(program, name, txt_hash(name));
}

const KeywordEntry* kw_find(Program& program, std::string_view name, std::uint32_t hash) {
    const KeywordEntry* row = kw_lookup(name, hash);
    if (row == nullptr)
        return nullptr;
    Settings& settings = program.settings;
    if (settings.target_machine == TARGET_WORK_OUT && !kw_is_mask_neutral(row->id)) {
        settings.machine_mask = static_cast<std::int16_t>(settings.machine_mask & row->mask);
    }
    if ((row->mask & settings.target_machine) == 0) {
        if (program.keywords.declaration_pass_active) {
            program.diag.report(MSG_KEYWORD_ELSEWHERE, program.here(), std::string(name).c_str());
        }
        return nullptr;
    }
    return row;
}

std::uint16_t kw_class(const KeywordRules& rules, const KeywordEntry* entry) {
    std::uint16_t adjusted = rules.class_on_target[entry->id];
    return adjusted != 0 ? adjusted : entry->table_class;
}

void kw_adjust_for_target(Program& program) {
    if ((program.settings.target_machine & HANDREL_MACHINES) != 0)
        return;
    for (const char* name : {"INT", "IABS", "DAYS", "SPACE"}) {
        const KeywordEntry* row = kw_lookup(name);
        if (row == nullptr) {
            program.diag.report(MSG_KEYWORD_MISSING, Position{}, name);
            continue;
        }
        program.keywords.class_on_target[row->id] = TYPE_LONG;
    }
}

}  // namespace zs
