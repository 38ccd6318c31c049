// What one reload of the chat costs on screen: 80 lines (a third with colour emoji) counted,
// turned into rows, laid out with wrapping, scrolled to the end and painted into an offscreen
// image. The list is drawn by one delegate; the same lines as 80 word-wrapped labels in a
// scroll area are measured beside it, as the alternative it was chosen over.
#include <bench/widgetbench.h>

#include <online/chatroompage.h>

#include <api/api.h>
#include <ui/fonts.h>
#include <ui/labels.h>
#include <ui/theme.h>

#include <QBoxLayout>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// A version of the chat: 80 lines from `firstId` on. Lines of different `batch`es never share
// a text, so a reload between batches lays out every line anew.
QList<Api::ChatMessage> chat(int firstId, int batch = 0)
{
    static const QStringList texts { u"大家晚上好呀 😺"_s, u"有人来一局五子棋吗？"_s,
        u"签到别忘了，小鱼干可以换猫币～ 这一句比较长，会自动换到下一行继续显示。"_s,
        u"👍🏽 👨‍👩‍👧‍👦 🇨🇳 ❤️ 🔥"_s, u"好呀，晚上八点！"_s,
        u"本赛季报名开始啦，赢一局联机对战加 3 分。"_s };
    QList<Api::ChatMessage> messages;
    for (int i = 0; i < ChatRoomPage::kLimit; ++i) {
        const int id = firstId + i;
        messages.append(Api::ChatMessage::fromJson(
            { { "id"_L1, id }, { "acc"_L1, i % 4 == 0 ? u"mimi"_s : u"ahua"_s },
                { "nick"_L1, i % 4 == 0 ? u"米米"_s : u"阿花"_s },
                { "title"_L1, i % 5 == 0 ? u"小富喵"_s : QString() }, { "time"_L1, u"20:15"_s },
                { "text"_L1, texts[id % texts.size()] + u" #%1.%2"_s.arg(batch).arg(id) } }));
    }
    return messages;
}

void paint(QWidget& widget, QImage& image)
{
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(image.constBits());
}

void reloadChatList(benchmark::State& state)
{
    // range(0): 0 paints the list alone, 1 the whole page around it. range(1): 0 reloads as an
    // automatic refresh usually does (two new lines, the oldest two gone), 1 brings 80 lines
    // the list never showed.
    const bool wholePage = state.range(0) != 0;
    const bool allNew = state.range(1) != 0;
    Api::setBaseForTesting(u"http://127.0.0.1:9"_s); // the page's own first load goes nowhere
    ChatRoomPage page;
    page.resize(390, 844);
    page.layoutIfNeeded();
    const QList<Api::ChatMessage> versions[2] = { chat(1), allNew ? chat(1, 1) : chat(3) };
    QWidget& target = wholePage ? static_cast<QWidget&>(page) : *page.table();
    QImage image(target.size(), QImage::Format_ARGB32_Premultiplied);
    int turn = 0;
    for (auto _ : state) {
        page.showMessages(versions[turn ^= 1], false);
        paint(target, image);
    }
    QScrollBar* bar = page.table()->verticalScrollBar();
    if (page.model()->rowCount() != ChatRoomPage::kLimit || bar->value() != bar->maximum())
        state.SkipWithError("the list did not show 80 rows scrolled to the end");
}
BENCHMARK(reloadChatList)
    ->ArgNames({ "page", "allNew" })
    ->Args({ 0, 0 })
    ->Args({ 0, 1 })
    ->Args({ 1, 0 })
    ->Args({ 1, 1 })
    ->Unit(benchmark::kMillisecond);

// The alternative: a label per line in a scroll area, rebuilt on every reload.
void reloadLabelList(benchmark::State& state)
{
    QScrollArea area;
    area.resize(390, 700);
    area.setWidgetResizable(true);
    const QList<Api::ChatMessage> versions[2] = { chat(1), chat(3) };
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    int turn = 0;
    for (auto _ : state) {
        auto* rows = new QWidget;
        auto* layout = new QVBoxLayout(rows);
        for (const Api::ChatMessage& message : versions[turn ^= 1]) {
            const ChatRow row = ChatRow::from(message, u"mimi"_s);
            auto* label = makeLabel(row.header + row.text, Theme::ink(), systemFont(14));
            label->setWordWrap(true);
            layout->addWidget(label);
        }
        area.setWidget(rows); // deletes the previous rows
        layout->activate();
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        paint(area, image);
    }
}
BENCHMARK(reloadLabelList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }
