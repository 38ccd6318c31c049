/*
 * Walks the player through m_step 0 to 3 (game, mode, computer level, side) and then pushes a game
 * page or an online room. rebuild() is the one place that turns m_step into widgets, so a handler
 * that changes the step calls it afterwards. Choices travel as list positions: a card carries its
 * game index as a property, a button its option index as a view tag. The order of games() and
 * options() therefore has to match the comparisons in tapChoice(), start() and startOnline().
 */
#include "chesstrainingpage.h"

#include <games/gui/gogamepage.h>
#include <games/gui/gomokugamepage.h>
#include <games/gui/piecedot.h>
#include <games/gui/xiangqigamepage.h>
#include <online/gomokuroompage.h>
#include <online/goroompage.h>
#include <online/xiangqiroompage.h>
#include <ui/accentbutton.h>
#include <ui/fonts.h>
#include <ui/glasscard.h>
#include <ui/labels.h>
#include <ui/navigationstack.h>
#include <ui/pageheader.h>
#include <ui/softbutton.h>
#include <ui/taptarget.h>
#include <ui/theme.h>
#include <ui/viewtag.h>

#include <QEvent>
#include <QLabel>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Dynamic property read back by identifier(); cards store the game index in it, choice buttons the
// step number.
constexpr const char* kIdentifier = "accessibilityIdentifier";

// Display data only: the board size and rules in spec are text and configure nothing.
struct GameEntry {
    QString name;
    QString spec;
    PieceDot::Kind dot;
};

// Built once and shared. The position becomes m_game, and start() and startOnline() test it as 0,
// 1 or anything else, so reordering the rows would open the wrong game.
const QList<GameEntry>& games()
{
    static const QList<GameEntry> list {
        { u"五子棋"_s, u"15×15 · 先手执黑 · 4 档 AI"_s, PieceDot::Kind::black },
        { u"围棋"_s, u"19×19 · 先手执黑 · 贴 6 目"_s, PieceDot::Kind::white },
        { u"象棋"_s, u"9×10 · 先手执红 · 楚河汉界"_s, PieceDot::Kind::red },
    };
    return list;
}

// The position of each text is its meaning to tapChoice(): for step 2 the index plus one is the
// difficulty, so the fourth entry gives 4. Step 0 has no options here, as rebuild() draws the game
// cards for it.
QStringList options(int step)
{
    switch (step) {
    case 1:
        return { u"人机对战"_s, u"本地双人"_s, u"联机对战"_s };
    case 2:
        return { u"简单"_s, u"中等"_s, u"困难"_s, u"超凡"_s };
    default:
        return { u"先手（执黑/红）"_s, u"后手（执白/黑）"_s };
    }
}

} // namespace

ChessTrainingPage::ChessTrainingPage(QWidget* parent)
    : KlPage(u"棋类训练"_s, u"选择棋种"_s, u"♟"_s, parent)
    , m_body(new QWidget)
{
    // The container exists before the page is loaded, so body() is valid from construction on;
    // viewDidLoad() puts it into the page.
    setViewTag(m_body, kChooserTag);
    m_body->installEventFilter(this);
}

QString ChessTrainingPage::identifier(const QWidget* view)
{
    // A null view or one without the property gives an empty text.
    return view ? view->property(kIdentifier).toString() : QString();
}

void ChessTrainingPage::viewDidLoad()
{
    KlPage::viewDidLoad();
    add(m_body, 0);
    // A provisional height; rebuild() replaces it with one that fits the step.
    m_body->setFixedHeight(200);
    rebuild();
}

bool ChessTrainingPage::eventFilter(QObject* watched, QEvent* event)
{
    // The step's controls span the container, whose width follows the page.
    if (watched == m_body && event->type() == QEvent::Resize) {
        for (QObject* child : m_body->children()) {
            if (auto* view = qobject_cast<QWidget*>(child))
                view->resize(m_body->width(), view->height());
        }
    }
    return KlPage::eventFilter(watched, event);
}

// From step 1 on the game's name leads, so game 1 at step 2 reads "围棋 · 选择 AI 难度". value() yields
// an empty text for an index outside either list.
QString ChessTrainingPage::subtitle() const
{
    if (m_step == 0)
        return u"选择棋种"_s;
    static const QStringList suffix { {}, u" · 选择模式"_s, u" · 选择 AI 难度"_s,
        u" · 选择先后手"_s };
    return games().value(m_game).name + suffix.value(m_step);
}

void ChessTrainingPage::rebuild()
{
    // The tapped card or button is still inside its own handler: it goes on the next turn.
    for (QObject* child : m_body->children()) {
        if (auto* view = qobject_cast<QWidget*>(child)) {
            view->hide();
            view->setParent(nullptr);
            view->deleteLater();
        }
    }
    header()->subtitleLabel()->setText(subtitle());
    // The width may still change after this; eventFilter() then stretches the controls, while
    // their heights and positions stay.
    const int width = m_body->width();
    int y = 8;
    if (m_step == 0) {
        for (int i = 0; i < games().size(); ++i) {
            const GameEntry& entry = games()[i];
            auto* card = new GlassCard(20, Theme::card(), m_body);
            card->setGeometry(0, y, width, 88);
            card->setProperty(kIdentifier, QString::number(i));
            auto* dot = new PieceDot(entry.dot, card);
            dot->setGeometry(18, (88 - 46) / 2, 46, 46);
            QLabel* name = makeLabel(entry.name, Theme::ink(), systemFont(17, QFont::Bold), card);
            name->setGeometry(18 + 46 + 16, 20, 400, 22);
            QLabel* spec = makeLabel(entry.spec, Theme::muted(), systemFont(12), card);
            spec->setGeometry(name->x(), name->y() + name->height() + 4, 400, 16);
            TapTarget::attach(card, this, &ChessTrainingPage::tapGame);
            // A child added to a parent that is already visible stays hidden until it is shown
            // itself.
            card->show();
            // An 88 high card plus a gap of 12.
            y += 100;
        }
    } else {
        const QStringList list = options(m_step);
        for (int i = 0; i < list.size(); ++i) {
            auto* button = new AccentButton(m_body);
            button->setText(list[i]);
            setViewTag(button, i);
            button->setProperty(kIdentifier, QString::number(m_step));
            button->setGeometry(0, y, width, 50);
            // The captured button is also the sender, so the pointer is valid whenever this runs.
            connect(button, &QAbstractButton::clicked, this, [this, button] { tapChoice(button); });
            button->show();
            y += 60;
        }
        auto* back = new SoftButton(m_body);
        back->setText(u"← 上一步"_s);
        back->setGeometry(0, y + 4, width, 44);
        connect(back, &QAbstractButton::clicked, this, &ChessTrainingPage::previousStep);
        back->show();
    }
    // Three choices end with y at 188: the back button covers 192 to 236 and the container becomes
    // 248 high. Three game cards end at 308 and give 368.
    m_body->setFixedHeight(y + 60);
    setNeedsLayout();
}

// An identifier that is not a number selects game 0.
void ChessTrainingPage::tapGame(QWidget* card)
{
    bool ok = false;
    const int index = identifier(card).toInt(&ok);
    m_game = ok ? index : 0;
    m_step = 1;
    rebuild();
}

void ChessTrainingPage::tapChoice(QAbstractButton* button)
{
    const int i = viewTag(button);
    switch (m_step) {
    case 1:
        m_mode = i;
        // Going online leaves m_step at 1, so the mode choice is what the player finds on coming
        // back. The other two modes differ in that only the computer needs a level: mode 1 goes
        // straight to step 3.
        if (i == 2)
            startOnline();
        else if (i == 0)
            m_step = 2;
        else if (i == 1)
            m_step = 3;
        rebuild();
        break;
    case 2:
        m_difficulty = i + 1;
        m_step = 3;
        rebuild();
        break;
    case 3:
        // m_step stays 3 and nothing is rebuilt, so the side choice is still there under the
        // pushed game.
        m_playerFirst = i == 0;
        start();
        break;
    default:
        break;
    }
}

void ChessTrainingPage::previousStep()
{
    // Stops at the game cards; the choices already stored are kept.
    m_step = std::max(m_step - 1, 0);
    rebuild();
}

void ChessTrainingPage::start()
{
    // With two local players the difficulty is still passed on, as the last value chosen or the
    // initial 1.
    const bool vsComputer = m_mode == 0;
    if (!navigationStack())
        return;
    if (m_game == 0)
        push(new GomokuGamePage(vsComputer, m_playerFirst, m_difficulty));
    else if (m_game == 1)
        push(new GoGamePage(vsComputer, m_playerFirst, m_difficulty));
    else
        push(new XiangqiGamePage(vsComputer, m_playerFirst, m_difficulty));
}

void ChessTrainingPage::startOnline()
{
    if (!navigationStack())
        return;
    if (m_game == 0)
        push(new GomokuRoomPage);
    else if (m_game == 1)
        push(new GoRoomPage);
    else
        push(new XiangqiRoomPage);
}

// Needs a navigation stack: both callers return early without one, and a new caller must check
// too.
void ChessTrainingPage::push(Screen* page) { navigationStack()->push(page, true); }
