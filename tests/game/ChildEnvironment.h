#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// This process's environment for a child program living in a throwaway home: its XDG folders
// and HOME under `folder`, and without the variables that start with one of `dropped`.
std::vector<std::string> environmentAtHome(const std::string& folder,
                                           std::initializer_list<std::string_view> dropped = {});

// Pointers into `variables`, ending in the null that posix_spawn expects.
std::vector<char*> spawnEnvironment(std::vector<std::string>& variables);
