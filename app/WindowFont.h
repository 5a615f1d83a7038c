#pragma once
// The window's font: Tahoma 8 pt, the face whose metrics the grid columns and
// the toolbar captions are sized for ("Длина, мм" in its 65 px column).
#include <QFont>

// Makes Tahoma known to the application where fontconfig lists none: Debian's
// fonts-wine (installed by scripts/deps) keeps its Tahoma, metric-compatible
// and with Cyrillic, in Wine's own folder, outside fontconfig's. Without it
// fontconfig substitutes another sans-serif face. Call once the application
// object exists.
void LoadWindowFont();

QFont WindowFont();
