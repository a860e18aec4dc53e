#pragma once
// The logic's UTF-8 texts as Qt's strings.

#include <QString>
#include <string_view>

namespace k7 {

inline QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace k7
