#pragma once

#include <string>
#include <string_view>

// A search term that a LIKE compares as plain text: what the user typed stays a bound value, and
// its "%" and "_" match only themselves.
namespace LikeTerm {

// `column LIKE '%' || ? || '%' ESCAPE '\'`, whose parameter is escaped().
std::string contains(std::string_view column);
// The term with "\", "%" and "_" escaped by "\".
std::string escaped(std::string_view term);

}  // namespace LikeTerm
