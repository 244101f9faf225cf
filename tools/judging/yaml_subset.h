// The part of YAML that judges' package files use: block mappings and
// lists by indentation, flow lists ([a, b]), plain and quoted scalars,
// comments. Enough to read problem.yaml, test_group.yaml and
// submissions.yaml; anything else is read as a scalar.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct yaml_node {
    std::string scalar;                                     // a scalar's text
    std::vector<yaml_node> items;                           // a list's items
    std::vector<std::pair<std::string, yaml_node>> fields;  // a mapping's, in order
};

// The file's top node; an empty one when the file cannot be read.
yaml_node read_yaml_file(const std::string& path);
yaml_node read_yaml(const std::string& text);

// The field named key of a mapping, or null.
const yaml_node* field_of(const yaml_node& node, const std::string& key);
// The words a node holds: a list's scalars, or a scalar's words.
std::vector<std::string> words_of(const yaml_node& node);
