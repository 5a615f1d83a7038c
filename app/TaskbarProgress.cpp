/*
 * Publishes the percentage as a launcher-entry Update signal on the session bus, keyed by the
 * application's desktop-entry URI.
 */
#include "app/TaskbarProgress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

// The desktop entry that docks match the progress against.
const QString kApplicationUri = QStringLiteral("application://kvelt.desktop");

}  // namespace

void TTaskbarProgress::SetProgress(int percent) {
  // shown_ is updated before the bus check, so a value equal to the last one asked for is skipped
  // whether or not it went out.
  if (percent == shown_) return;
  shown_ = percent;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage update = QDBusMessage::createSignal(
      QStringLiteral("/com/canonical/unity/launcherentry/kvelt"),
      QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
  // The bus wants a fraction, e.g. 45 becomes 0.45; 0 or less hides the bar.
  const QVariantMap properties{{QStringLiteral("progress"), percent / 100.0},
                               {QStringLiteral("progress-visible"), percent > 0}};
  update << kApplicationUri << properties;
  bus.send(update);
}
