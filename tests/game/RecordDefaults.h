#pragma once

#include "game/rules/SavedRecord.h"
#include "platform/foundation/PlistValue.h"

// A defaults file's dictionary holding a saved record's keys and "runAlready", for a program
// started over a throwaway home.
pf::PlistDictionary recordDefaults(const SavedRecord& record);
