/*
 * Returns Qt style sheet strings for the organization detail forms. The label looks are fixed,
 * while the three button looks let the caller pick the corner radius and the font size.
 */
#pragma once

#include <QString>

// Looks shared by the organization detail forms.
namespace StaffFormStyle {

// Carries an open %1 for the caller to fill with a page's object name, so the white background
// applies only to the widget with that name.
inline QString page()
{
    return QStringLiteral("QWidget#%1{background-color: white;}");
}
inline QString caption()
{
    return QStringLiteral("font: 14px \"微软雅黑\"; color: rgb(80, 80, 80);");
}
inline QString value()
{
    return QStringLiteral("font: 14px \"微软雅黑\"; color: rgb(60, 60, 60);");
}
inline QString link()
{
    return QStringLiteral("font: 14px \"微软雅黑\"; color: rgb(12, 147, 237);");
}
// arg fills the lowest placeholder first, so radius goes to %1 and px to %2: blueButton(4, 14)
// gives a 14px font and 4px corners. The disabled rule turns the button grey.
inline QString blueButton(int radius = 20, int px = 16)
{
    return QStringLiteral("QPushButton{font: %2px \"微软雅黑\"; color: white; background-color: rgb(12, 145, 235);"
                          "border: 0px; border-radius: %1px;}"
                          "QPushButton:hover{background-color: rgb(30, 160, 245);}"
                          "QPushButton:disabled{background-color: rgb(180, 180, 180);}")
        .arg(radius)
        .arg(px);
}
inline QString whiteButton(int radius = 20, int px = 16)
{
    return QStringLiteral("QPushButton{font: %2px \"微软雅黑\"; color: rgb(80, 80, 80); background-color: white;"
                          "border: 1px solid rgb(221, 221, 221); border-radius: %1px;}"
                          "QPushButton:hover{border-color: rgb(12, 147, 237); color: rgb(12, 147, 237);}")
        .arg(radius)
        .arg(px);
}
inline QString redButton(int radius = 20, int px = 16)
{
    return QStringLiteral("QPushButton{font: %2px \"微软雅黑\"; color: white; background-color: rgb(240, 80, 70);"
                          "border: 0px; border-radius: %1px;}"
                          "QPushButton:hover{background-color: rgb(250, 100, 90);}")
        .arg(radius)
        .arg(px);
}

} // namespace StaffFormStyle
