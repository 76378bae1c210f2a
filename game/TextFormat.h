#pragma once

#include <string>

// Fills a localised format with one value. The format comes from a translation
// catalog, so it is never handed to printf: only the first "%d" (or "%@") is
// replaced, and "%%" stands for one percent sign.
namespace TextFormat {
std::string withInt(const std::string& format, int value);
std::string withString(const std::string& format, const std::string& value);
} // namespace TextFormat
