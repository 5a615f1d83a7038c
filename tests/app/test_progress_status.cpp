// The progress bar and the status text: clamping, repainting only on a
// change, and pumping the event queue at most once per pump interval.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProgressBar>
#include <QTest>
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
