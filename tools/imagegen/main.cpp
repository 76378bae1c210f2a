// Renders one section of the image list (a theme bundle's images or the
// resource root's) from SVG templates into PNG files at 1x and @2x.
//
//   pawnfare_imagegen --manifest images.txt --section theme
//       --templates resources/images --palette classic/palette.txt
//       --out build/bin/resources/classic.theme.bundle [--jobs 2]

#include "tools/imagegen/ImageVariables.h"
#include "tools/imagegen/Manifest.h"
#include "tools/imagegen/Palette.h"
#include "tools/imagegen/SvgRenderer.h"
#include "tools/imagegen/Template.h"
#include "tools/imagegen/TextFile.h"

#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace pf::imagegen;

namespace {

// Command-line settings. --palette may repeat, and jobs counts the worker threads including the
// main one.
struct Options {
    std::string manifest;
    std::string section;
    std::string templates;
    std::vector<std::string> palettes;
    std::string out;
    int jobs = 2;
};

int usage() {
    std::cerr << "usage: pawnfare_imagegen --manifest FILE --section NAME --templates DIR\n"
                 "                         [--palette FILE]... --out DIR [--jobs N]\n";
    return 2;
}

// Every flag must be followed by a value. A trailing flag, an unknown flag or a missing required
// option makes parsing fail. A --jobs value that is not a number reads as 0 and is raised to 1.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--manifest") {
            options.manifest = value;
        } else if (arg == "--section") {
            options.section = value;
        } else if (arg == "--templates") {
            options.templates = value;
        } else if (arg == "--palette") {
            options.palettes.push_back(value);
        } else if (arg == "--out") {
            options.out = value;
        } else if (arg == "--jobs") {
            options.jobs = std::max(1, std::atoi(value.c_str()));
        } else {
            return false;
        }
    }
    return !options.manifest.empty() && !options.section.empty() && !options.templates.empty() &&
           !options.out.empty();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        return usage();
    }
    std::string error;
    auto manifest = Manifest::readFile(options.manifest, error);
    if (!manifest) {
        std::cerr << "pawnfare_imagegen: " << error << "\n";
        return 1;
    }
    Variables palette;
    // Palettes are merged in command-line order, so a key in a later palette overrides the same
    // key from an earlier one.
    for (const auto& path : options.palettes) {
        auto more = Palette::readFile(path, error);
        if (!more) {
            std::cerr << "pawnfare_imagegen: " << error << "\n";
            return 1;
        }
        for (auto& [key, value] : *more) {
            palette[key] = value;
        }
    }
    // Jobs below keep pointers into entries, so it must stay unchanged until every worker has
    // finished.
    const auto entries = manifest->section(options.section);
    if (entries.empty()) {
        std::cerr << "pawnfare_imagegen: no images in section [" << options.section << "] of "
                  << options.manifest << "\n";
        return 1;
    }
    std::map<std::string, std::string> templates;
    // Each distinct template is read and include-expanded once here, so the worker threads only
    // read the shared map.
    for (const auto& entry : entries) {
        if (templates.count(entry.source)) {
            continue;
        }
        const std::string path = (fs::path(options.templates) / entry.source).string();
        const auto text = readTextFile(path);
        if (!text) {
            std::cerr << options.manifest << ":" << entry.line << ": cannot read template " << path
                      << "\n";
            return 1;
        }
        auto expanded = Template::expandIncludes(*text, options.templates, error);
        if (!expanded) {
            std::cerr << path << ": " << error << "\n";
            return 1;
        }
        templates[entry.source] = std::move(*expanded);
    }
    std::error_code ec;
    // create_directories reports no error when the folder already exists.
    fs::create_directories(options.out, ec);
    if (ec) {
        std::cerr << "pawnfare_imagegen: cannot create " << options.out << ": " << ec.message()
                  << "\n";
        return 1;
    }

    // One work item per image and scale; a few threads share them.
    struct Job {
        const ManifestEntry* entry;
        int scale;
    };
    std::vector<Job> jobs;
    // Each entry becomes two jobs, one at 1x and one at 2x, in manifest order.
    for (const auto& entry : entries) {
        jobs.push_back({&entry, 1});
        jobs.push_back({&entry, 2});
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex reportLock;
    auto work = [&] {
        // next++ is atomic, so each index goes to exactly one thread. After a failure no thread
        // takes new work, but jobs already started still finish.
        for (size_t i = next++; i < jobs.size() && !failed; i = next++) {
            const ManifestEntry& entry = *jobs[i].entry;
            std::string why;
            const auto svg =
                Template::fill(templates.at(entry.source), imageVariables(entry, palette), why);
            const std::string path =
                (fs::path(options.out) / scaledFileName(entry.name, jobs[i].scale)).string();
            if (!svg || !SvgRenderer::renderToPng(*svg, entry.width, entry.height, jobs[i].scale,
                                                  path, why)) {
                // The lock keeps reports from different threads from interleaving on stderr.
                std::lock_guard lock(reportLock);
                std::cerr << options.manifest << ":" << entry.line << ": " << entry.name << " ("
                          << entry.source << "): " << why << "\n";
                failed = true;
            }
        }
    };
    std::vector<std::thread> threads;
    // The main thread also runs work, so --jobs 2 starts a single extra thread.
    for (int t = 1; t < options.jobs; ++t) {
        threads.emplace_back(work);
    }
    work();
    for (auto& thread : threads) {
        thread.join();
    }
    if (failed) {
        return 1;
    }
    return 0;
}
