/*
 * Takes an account and password, sends them through m_login and swaps in the home screen on
 * success. A click and the return key in the password field both end in tapLogin(), which uses the
 * button's enabled state as the mark of a running attempt. The hint line under the card carries
 * each outcome except success: missing input, connecting, or the error text. The call is kept in a
 * member so that a test can replace the real request.
 */
#include "loginviewcontroller.h"

#include "homeviewcontroller.h"

#include <api/api.h>
#include <ui/accentbutton.h>
#include <ui/accessibility.h>
#include <ui/fonts.h>
#include <ui/glasscard.h>
#include <ui/labels.h>
#include <ui/navigationstack.h>
#include <ui/textfieldstyle.h>
#include <ui/theme.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

bool isTrimmable(QChar c)
{
    // Spaces of every width (the full-width space of Chinese input included) and tabs.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The first y below a view (QRect::bottom() is the last row inside it).
int bottomOf(const QWidget* view) { return view->y() + view->height(); }

} // namespace

// The card and ring come before the widgets placed inside them, as members are initialised in
// declaration order and these serve as parents.
LoginViewController::LoginViewController(QWidget* parent)
    : Screen(parent)
    , m_logoRing(new GlassCard(38, QColor::fromRgbF(0.98f, 0.95f, 0.90f, 1), this))
    , m_logoLabel(new QLabel(m_logoRing))
    , m_titleLabel(new QLabel(this))
    , m_subtitleLabel(new QLabel(this))
    , m_card(new GlassCard(24, Theme::card(), this))
    , m_accountLabel(new QLabel(m_card))
    , m_accountField(new QLineEdit(m_card))
    , m_passwordLabel(new QLabel(m_card))
    , m_passwordField(new QLineEdit(m_card))
    , m_loginButton(new AccentButton(m_card))
    , m_hintLabel(new QLabel(this))
    , m_login(&Api::login)
{
}

LoginViewController::~LoginViewController() = default;

// Narrows a range from both ends and copies it once; blanks inside stay. For " ab c " begin stops
// at 1 and end at 5, which gives "ab c". With blanks only, begin reaches the end, the second loop
// does not run and the result is empty.
QString LoginViewController::trimmedAccount(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin]))
        ++begin;
    while (end > begin && isTrimmable(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Takes effect for attempts started afterwards, since tapLogin() reads the member each time.
void LoginViewController::setLoginCallForTesting(LoginCall call) { m_login = std::move(call); }

void LoginViewController::viewDidLoad()
{
    Theme::installBackground(this);

    m_logoRing->setBorder(2, QColor::fromRgbF(1, 1, 1, 0.5f));

    styleLabel(m_logoLabel, u"猫"_s, QColor::fromRgbF(0.16f, 0.14f, 0.12f, 1),
        systemFont(34, QFont::Bold), Qt::AlignCenter);
    styleLabel(m_titleLabel, u"星湾"_s, Theme::ink(), systemFont(28, QFont::Bold), Qt::AlignCenter);
    Accessibility::markScreenTitle(m_titleLabel);
    styleLabel(m_subtitleLabel, u"猫猫们的秘密基地 · 原生版"_s, Theme::muted(), systemFont(13),
        Qt::AlignCenter);

    styleLabel(m_accountLabel, u"账号"_s, Theme::ink(), systemFont(12, QFont::Bold));
    styleTextField(m_accountField, u"请输入账号"_s, 15);
    // The phone's ASCII-capable keyboard: Latin input, no automatic capitals or guesses.
    m_accountField->setInputMethodHints(
        Qt::ImhPreferLatin | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    styleLabel(m_passwordLabel, u"密码"_s, Theme::ink(), systemFont(12, QFont::Bold));
    styleTextField(m_passwordField, u"请输入密码"_s, 15);
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData
        | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // Both fields share one handler, which tells them apart by the captured pointer.
    for (QLineEdit* field : { m_accountField, m_passwordField }) {
        connect(field, &QLineEdit::returnPressed, this,
            [this, field] { textFieldShouldReturn(field); });
    }

    m_loginButton->setText(u"登录"_s);
    connect(m_loginButton, &AccentButton::clicked, this, &LoginViewController::tapLogin);

    styleLabel(m_hintLabel, {}, Theme::faint(), systemFont(11), Qt::AlignCenter);
    Accessibility::markStatusLine(m_hintLabel);
    showHint(u"账号数据存在云端，可在任意设备登录"_s, Theme::faint());
}

// A single column in which each part hangs below the one before. From the top inset the ring
// covers 30 to 106, the title 122 to 158, the subtitle 160 to 180, the card 206 to 502 and the
// hint 518 to 536. Changing one height moves everything under it.
void LoginViewController::viewDidLayoutSubviews()
{
    const int w = width();
    const int t = safeAreaInsets().top();

    m_logoRing->setGeometry(w / 2 - 38, t + 30, 76, 76);
    m_logoLabel->setGeometry(0, 14, 76, 48);
    m_titleLabel->setGeometry(24, bottomOf(m_logoRing) + 16, w - 48, 36);
    m_subtitleLabel->setGeometry(24, bottomOf(m_titleLabel) + 2, w - 48, 20);

    // The card keeps 20 free on each side but grows no wider than 460: a width of 390 gives 350 at
    // x 20, a width of 800 gives 460 at x 170.
    const int c = qMin(w - 40, 460);
    m_card->setGeometry((w - c) / 2, bottomOf(m_subtitleLabel) + 26, c, 296);
    const int f = c - 40;
    // From here on positions are relative to the card, with 20 of padding left and right.
    m_accountLabel->setGeometry(20, 20, f, 18);
    m_accountField->setGeometry(20, 42, f, 48);
    m_passwordLabel->setGeometry(20, 104, f, 18);
    m_passwordField->setGeometry(20, 126, f, 48);
    m_loginButton->setGeometry(20, 192, f, 52);

    m_hintLabel->setGeometry(24, bottomOf(m_card) + 16, w - 48, 18);
}

void LoginViewController::tapLogin()
{
    // One attempt at a time: the return key must not send again while connecting.
    if (!m_loginButton->isEnabled())
        return;
    // The keyboard goes away.
    if (QWidget* focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();

    const QString acc = trimmedAccount(m_accountField->text());
    const QString pwd = m_passwordField->text(); // sent exactly as typed
    // Checked before the button is disabled, so this return leaves the form usable. The account is
    // tested after trimming, the password as typed, so one made of spaces counts as filled in.
    if (acc.isEmpty() || pwd.isEmpty()) {
        showHint(u"账号和密码都要填"_s, Theme::warn());
        return;
    }

    // Also closes the guard at the top of this method until the callback opens it again.
    m_loginButton->setEnabled(false);
    m_loginButton->setText(u"正在登录…"_s);
    showHint(u"正在连接星湾服务器…"_s, Theme::muted());
    m_login(this, acc, pwd, [this](const Api::Result<void>& result) {
        // Restored before the result is looked at, so a failed attempt can be repeated at once.
        // Both texts stay in their fields.
        m_loginButton->setEnabled(true);
        m_loginButton->setText(u"登录"_s);
        if (result)
            enterHome();
        else
            showHint(result.error().isEmpty() ? u"登录失败"_s : result.error(), Theme::error());
    });
}

// The home screen becomes the only entry of the stack, so going back does not lead to the login
// form. The screen is created only when there is a stack to take it.
void LoginViewController::enterHome()
{
    if (NavigationStack* stack = navigationStack())
        stack->setScreens({ new HomeViewController }, true);
}

// Return in the account field moves on to the password; in the password field it submits, under
// the same checks as a click.
void LoginViewController::textFieldShouldReturn(QLineEdit* field)
{
    if (field == m_accountField)
        m_passwordField->setFocus(Qt::OtherFocusReason);
    else
        tapLogin();
}

// Text and colour are set together, so a new message cannot keep the warning or error colour of
// the last one.
void LoginViewController::showHint(const QString& text, const QColor& color)
{
    setTextColor(m_hintLabel, color);
    m_hintLabel->setText(text);
}
