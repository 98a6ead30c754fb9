#pragma once
// Code page 874 texts meet the screen here and nowhere else: the system keeps CP874
// bytes; Qt widgets get QStrings.
#include <QString>
#include <string>
#include <string_view>

namespace ui {

QString qtext(std::string_view cp874);
std::string cp874(const QString& s);

}  // namespace ui
