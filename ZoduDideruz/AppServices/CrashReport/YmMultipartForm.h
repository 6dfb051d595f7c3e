#pragma once
// The "multipart/form-data" body of text fields, in the given order.

#include <string>
#include <utility>
#include <vector>

using YmFormFields = std::vector<std::pair<std::string, std::string>>;

// Empty for no fields list or no (or an empty) boundary.
std::string ymMultipartFormBody(const YmFormFields* fields, const char* boundary);
