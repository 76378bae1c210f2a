/*
 * Implements the template language. includeFiles splices {{>path}} files recursively, and
 * resolveBlocks keeps or drops {{?name}} and {{!name}} blocks. fill first resolves the blocks,
 * then replaces each remaining {{name}} or {{name|fallback}} with a variable. Include expansion is
 * a separate call, made once per template text, and fill then works on the expanded result.
 * Nesting is capped at 8 for includes and 16 for blocks, so a template that includes itself or
 * nests without end fails with a message.
 */
#include "tools/imagegen/Template.h"
#include "tools/imagegen/TextFile.h"

#include <filesystem>

namespace pf::imagegen {
namespace {

// A variable counts as true when it exists, is not empty and is not exactly "0"; "00" or "false"
// therefore count as true.
bool isTrue(const Variables& variables, const std::string& name) {
    const auto it = variables.find(name);
    return it != variables.end() && !it->second.empty() && it->second != "0";
}

// Resolves the conditional blocks, innermost content included, before any value is put in.
std::optional<std::string> resolveBlocks(const std::string& text, const Variables& variables,
                                         std::string& error, int depth) {
    if (depth > 16) {
        error = "conditional blocks nested too deeply";
        return std::nullopt;
    }
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t open = text.find("{{", pos);
        // Plain {{name}} placeholders are stepped over here; only a {{ followed by ? or ! opens a
        // block. A {{ in the last two characters ends the scan and is copied unchanged.
        while (open != std::string::npos && open + 2 < text.size() && text[open + 2] != '?' &&
               text[open + 2] != '!') {
            open = text.find("{{", open + 2);
        }
        if (open == std::string::npos || open + 2 >= text.size()) {
            out.append(text, pos, std::string::npos);
            return out;
        }
        const size_t close = text.find("}}", open);
        if (close == std::string::npos) {
            error = "unclosed {{ in template";
            return std::nullopt;
        }
        const bool wanted = text[open + 2] == '?';
        // The name is whatever lies between the marker character and the first }}; "{{?shadow}}"
        // gives "shadow".
        const std::string name = text.substr(open + 3, close - open - 3);
        const std::string endTag = "{{/" + name + "}}";
        // Find the matching end, skipping blocks of the same name nested inside.
        size_t scan = close + 2;
        int level = 1;
        size_t end = std::string::npos;
        // Every further opening of the same name, with ? or !, raises the level, and every end tag
        // lowers it. In "{{?a}}x{{?a}}y{{/a}}z{{/a}}" the first {{/a}} closes the inner block and
        // the second closes the outer.
        while (level > 0) {
            const size_t nextEnd = text.find(endTag, scan);
            if (nextEnd == std::string::npos) {
                error = "missing " + endTag;
                return std::nullopt;
            }
            const size_t nextOpenA = text.find("{{?" + name + "}}", scan);
            const size_t nextOpenB = text.find("{{!" + name + "}}", scan);
            const size_t nextOpen = std::min(nextOpenA, nextOpenB);
            if (nextOpen < nextEnd) {
                ++level;
                // 5 is the length of the "{{?" or "{{!" prefix plus the closing "}}".
                scan = nextOpen + name.size() + 5;
            } else {
                --level;
                end = nextEnd;
                scan = nextEnd + endTag.size();
            }
        }
        out.append(text, pos, open - pos);
        // The body is resolved recursively only when the block is kept, so errors inside a dropped
        // block are never reported.
        if (isTrue(variables, name) == wanted) {
            auto inner =
                resolveBlocks(text.substr(close + 2, end - close - 2), variables, error, depth + 1);
            if (!inner) {
                return std::nullopt;
            }
            out += *inner;
        }
        // Scanning resumes after the end tag; a dropped block contributes nothing to out.
        pos = end + endTag.size();
    }
}

std::optional<std::string> includeFiles(const std::string& text, const std::string& folder,
                                        std::string& error, int depth) {
    if (depth > 8) {
        error = "templates include each other too deeply";
        return std::nullopt;
    }
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t open = text.find("{{>", pos);
        if (open == std::string::npos) {
            out.append(text, pos, std::string::npos);
            return out;
        }
        const size_t close = text.find("}}", open);
        if (close == std::string::npos) {
            error = "unclosed {{> in template";
            return std::nullopt;
        }
        const std::string name = text.substr(open + 3, close - open - 3);
        // Names are resolved against the templates folder itself, including for includes nested
        // inside included files.
        const auto included = readTextFile((std::filesystem::path(folder) / name).string());
        if (!included) {
            error = "cannot read included template " + name;
            return std::nullopt;
        }
        // The included text is fully expanded before it is spliced in. The caller then resumes
        // after this tag's }}, so the spliced text is not scanned again.
        auto inner = includeFiles(*included, folder, error, depth + 1);
        if (!inner) {
            return std::nullopt;
        }
        out.append(text, pos, open - pos);
        out += *inner;
        pos = close + 2;
    }
}

} // namespace

std::optional<std::string> Template::expandIncludes(const std::string& text,
                                                    const std::string& templatesFolder,
                                                    std::string& error) {
    return includeFiles(text, templatesFolder, error, 0);
}

std::optional<std::string> Template::fill(const std::string& text, const Variables& variables,
                                          std::string& error) {
    // Blocks are resolved first, so a placeholder inside a dropped block never needs a value.
    auto resolved = resolveBlocks(text, variables, error, 0);
    if (!resolved) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(resolved->size());
    size_t pos = 0;
    while (true) {
        const size_t open = resolved->find("{{", pos);
        if (open == std::string::npos) {
            out.append(*resolved, pos, std::string::npos);
            return out;
        }
        const size_t close = resolved->find("}}", open);
        if (close == std::string::npos) {
            error = "unclosed {{ in template";
            return std::nullopt;
        }
        out.append(*resolved, pos, open - pos);
        std::string name = resolved->substr(open + 2, close - open - 2);
        std::optional<std::string> fallback;
        // The name is split at the first '|': "{{stroke|none}}" gives the name "stroke" and the
        // fallback "none". The fallback is used only when the variable is absent; a variable set
        // to empty inserts nothing.
        if (const auto bar = name.find('|'); bar != std::string::npos) {
            fallback = name.substr(bar + 1);
            name.erase(bar);
        }
        if (const auto it = variables.find(name); it != variables.end()) {
            out += it->second;
        } else if (fallback) {
            out += *fallback;
        } else {
            error = "unknown variable {{" + name + "}}";
            return std::nullopt;
        }
        pos = close + 2;
    }
}

} // namespace pf::imagegen
