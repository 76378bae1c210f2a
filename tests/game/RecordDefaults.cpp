/*
 * Turns a saved record into a defaults dictionary; runAlready is set before the record's values,
 * so a saved key of that name would replace it.
 */
#include "tests/game/RecordDefaults.h"

pf::PlistDictionary recordDefaults(const SavedRecord& record) {
    pf::PlistDictionary defaults;
    defaults["runAlready"] = true;
    for (const auto& [key, value] : savedRecordValues(record)) {
        switch (value.type) {
        case SavedValue::Type::Bool:
            defaults[key] = value.boolean;
            break;
        case SavedValue::Type::Integer:
            defaults[key] = value.integer;
            break;
        // Any type other than Bool and Integer is stored as its text.
        default:
            defaults[key] = value.text;
            break;
        }
    }
    return defaults;
}
