#pragma once
#include <QString>

// The application title: the window caption, the taskbar name and the
// caption of every message box.
inline const QString kAppTitle = QStringLiteral("КВЕЛТ: Тарвеса");
