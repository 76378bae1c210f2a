/*
 * Builds the environment for a child program. environmentAtHome copies this process's variables
 * without HOME, without any XDG_ variable and without any that start with a dropped prefix, then
 * appends the config, state and data XDG folders and HOME under the given folder. spawnEnvironment
 * returns pointers into those strings, so the vector must outlive the array and must not change
 * while the array is in use.
 */
#include "tests/game/ChildEnvironment.h"

#include <unistd.h>

std::vector<std::string> environmentAtHome(const std::string& folder,
                                           std::initializer_list<std::string_view> dropped) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool keep = !text.starts_with("XDG_") && !text.starts_with("HOME=");
        for (std::string_view prefix : dropped) {
            keep = keep && !text.starts_with(prefix);
        }
        if (keep) {
            variables.push_back(text);
        }
    }
    variables.push_back("XDG_CONFIG_HOME=" + folder + "/config");
    variables.push_back("XDG_STATE_HOME=" + folder + "/state");
    variables.push_back("XDG_DATA_HOME=" + folder + "/data");
    variables.push_back("HOME=" + folder);
    return variables;
}

std::vector<char*> spawnEnvironment(std::vector<std::string>& variables) {
    std::vector<char*> envp;
    for (std::string& text : variables) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    return envp;
}
