#pragma once

#include <api/api.h>
#include <ui/screen.h>

#include <QString>

#include <functional>
#include <optional>

class AccentButton;
class GlassCard;
class QLabel;
class QLineEdit;

// The sign-in screen: account and password, one hint line for progress and errors, and on
// success the whole navigation stack replaced by a new home screen.
class LoginViewController : public Screen {
    Q_OBJECT
public:
    using LoginCompletion = Api::Done<void>;
    using LoginCall = std::function<void(
        QObject* receiver, const QString& acc, const QString& pwd, LoginCompletion completion)>;

    explicit LoginViewController(QWidget* parent = nullptr);
    ~LoginViewController() override;

    // The login button's action, also reached by the return key in the password field.
    void tapLogin();

    // Replaces Api::login, for tests that need an outcome no server can produce.
    void setLoginCallForTesting(LoginCall call);

    // Spaces and tabs removed at both ends; line breaks are kept.
    static QString trimmedAccount(const QString& text);

    QLineEdit* accountField() const { return m_accountField; }
    QLineEdit* passwordField() const { return m_passwordField; }
    AccentButton* loginButton() const { return m_loginButton; }
    QLabel* hintLabel() const { return m_hintLabel; }
    GlassCard* card() const { return m_card; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void enterHome();
    void textFieldShouldReturn(QLineEdit* field);
    void showHint(const QString& text, const QColor& color);

    GlassCard* m_logoRing;
    QLabel* m_logoLabel;
    QLabel* m_titleLabel;
    QLabel* m_subtitleLabel;
    GlassCard* m_card;
    QLabel* m_accountLabel;
    QLineEdit* m_accountField;
    QLabel* m_passwordLabel;
    QLineEdit* m_passwordField;
    AccentButton* m_loginButton;
    QLabel* m_hintLabel;
    LoginCall m_login;
};
