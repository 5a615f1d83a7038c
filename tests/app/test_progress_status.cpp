// The progress bar and the status text: clamping, repainting only on a
// change, pumping the event queue at most once per pump interval, staying in
// view under hover hints, and read by accessibility tools.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <chrono>
#include <limits>

#include "app/EventPump.h"
#include "app/StatusTextPanel.h"
#include "app/Unit1.h"
#include "tests/app/PumpClock.h"

namespace {

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

// Whether `call` pumps the event queue: an event posted before it has been
// handled by the time it returns. (The receiver takes an unhandled event
// with it when it goes.)
template <class Call>
bool Pumps(Call call) {
  bool handled = false;
  QObject receiver;
  QMetaObject::invokeMethod(
      &receiver, [&handled] { handled = true; }, Qt::QueuedConnection);
  call();
  return handled;
}

}  // namespace

TEST(LoaderProgress, ClampsAnyValueToZeroTo100) {
  TForm1 form;
  const struct {
    int32_t Per;
    int Shown;
  } cases[] = {{150, 100},
               {-5, 0},
               {42, 42},
               {100, 100},
               {101, 100},
               {0, 0},
               {std::numeric_limits<int32_t>::max(), 100},
               {std::numeric_limits<int32_t>::min(), 0}};
  for (const auto& c : cases) {
    form.LoaderProgress(50);  // a different value before each case
    form.LoaderProgress(c.Per);
    EXPECT_EQ(form.ProgressBar1->value(), c.Shown) << c.Per;
    EXPECT_EQ(form.ProgressBar1->text(), QString::number(c.Shown) + u'%') << c.Per;
  }
}

TEST(LoaderProgress, RepaintsOnlyWhenTheValueChanges) {
  const TEveryReportPumps clock;
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QCoreApplication::processEvents();
  TPaintCounter counter;
  form.ProgressBar1->installEventFilter(&counter);

  form.LoaderProgress(40);
  EXPECT_EQ(counter.Paints, 1);
  form.LoaderProgress(40);
  EXPECT_EQ(counter.Paints, 1);
  form.LoaderProgress(400);
  form.LoaderProgress(100);
  EXPECT_EQ(counter.Paints, 2);
}

TEST(LoaderProgress, PumpsOncePerIntervalEvenForAnUnchangedValue) {
  TManualPumpClock clock;
  TForm1 form;
  EXPECT_TRUE(Pumps([&] { form.LoaderProgress(30); }));  // the first report pumps
  // Within the interval the bar still moves, but the queue waits.
  clock.Advance(TEventPump::kInterval - std::chrono::microseconds(1));
  EXPECT_FALSE(Pumps([&] { form.LoaderProgress(31); }));
  EXPECT_EQ(form.ProgressBar1->value(), 31);
  EXPECT_EQ(form.ProgressBar1->text(), QStringLiteral("31%"));
  clock.Advance(std::chrono::microseconds(1));
  EXPECT_TRUE(Pumps([&] { form.LoaderProgress(31); }));
  // Counted from the last pump, not from the last report.
  clock.Advance(TEventPump::kInterval / 2);
  EXPECT_FALSE(Pumps([&] { form.LoaderProgress(32); }));
  clock.Advance(TEventPump::kInterval / 2);
  EXPECT_TRUE(Pumps([&] { ShowStatus(QStringLiteral("Фильтрация изображения...")); }));
  EXPECT_FALSE(Pumps([&] { form.LoaderProgress(33); }));
}

TEST(LoaderFinishWork, SetsTheBarToZeroWithoutPumping) {
  TForm1 form;
  form.LoaderProgress(70);
  EXPECT_FALSE(Pumps([&] { form.LoaderFinishWork(); }));
  EXPECT_EQ(form.ProgressBar1->value(), 0);
}

TEST(ShowStatus, ShowsTheTextInTheWindowAndPumps) {
  const TEveryReportPumps clock;
  TForm1 form;
  const QString text = QStringLiteral("Открытие изображения /tmp/a.png");
  EXPECT_TRUE(Pumps([&] { ShowStatus(text); }));
  EXPECT_EQ(form.StatusBar1Panel1->Text(), text);
  ShowStatus(QString());
  EXPECT_TRUE(form.StatusBar1Panel1->Text().isEmpty());
}

TEST(ShowStatus, ShowsATextAtOnceAndPumpsOncePerInterval) {
  TManualPumpClock clock;
  TForm1 form;
  EXPECT_TRUE(Pumps([&] { ShowStatus(QStringLiteral("Открытие изображения a.png")); }));
  const QString text = QStringLiteral("Выравнивание фона изображения...");
  EXPECT_FALSE(Pumps([&] { ShowStatus(text); }));
  EXPECT_EQ(form.StatusBar1Panel1->Text(), text);
  clock.Advance(TEventPump::kInterval);
  EXPECT_TRUE(Pumps([&] { ShowStatus(text); }));
}

TEST(ShowStatus, DoesNothingButPumpWithoutAWindow) {
  const TEveryReportPumps clock;
  ASSERT_EQ(Form1, nullptr);
  EXPECT_TRUE(Pumps([] { ShowStatus(QStringLiteral("Фильтрация изображения...")); }));
}

// A hint is a tooltip only: hovering a large button, enabled or disabled as
// during a batch, leaves the progress bar and the status text in view.
TEST(StatusBar, HoveredButtonsLeaveTheProgressAndTheTextInView) {
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.LoaderProgress(40);
  form.StatusBar1Panel1->SetText(QStringLiteral("Открытие изображения a.png"));
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    form.BtnOpen->setEnabled(enabled);
    QWidget* button = form.dxBarManager1Bar2->widgetForAction(form.BtnOpen);
    ASSERT_NE(button, nullptr);
    const QPointF inside(button->width() / 2.0, button->height() / 2.0);
    QEnterEvent enter(inside, button->mapTo(&form, inside), button->mapToGlobal(inside));
    QCoreApplication::sendEvent(button, &enter);
    QStatusTipEvent tip(form.BtnOpen->toolTip());
    QCoreApplication::sendEvent(button, &tip);
    QCoreApplication::processEvents();

    EXPECT_TRUE(form.StatusBar1->currentMessage().isEmpty());
    EXPECT_TRUE(form.ProgressBar1->isVisible());
    EXPECT_TRUE(form.StatusBar1Panel1->isVisible());
    EXPECT_EQ(form.ProgressBar1->value(), 40);
  }
}

// Accessibility tools read the status text as the name of a static text in
// the status bar, as of a label. (The change notices reach only a platform
// bridge that a running tool activates, so they are not seen here.)
TEST(StatusBar, AccessibilityToolsReadTheStatusText) {
  TForm1 form;
  const QString text = QStringLiteral("Открытие изображения /tmp/a.png");
  form.StatusBar1Panel1->SetText(text);

  QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(form.StatusBar1Panel1);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->role(), QAccessible::StaticText);
  EXPECT_EQ(panel->text(QAccessible::Name), text);
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form.StatusBar1);
  ASSERT_NE(bar, nullptr);
  EXPECT_GE(bar->indexOfChild(panel), 0);

  form.StatusBar1Panel1->SetText(QString());
  EXPECT_EQ(panel->text(QAccessible::Name), QString());
}
