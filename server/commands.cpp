/*
 * Dispatches the subcommand and carries out those that manage members, sessions and codes. Each of
 * these checks its arguments first, then opens the database with one connection and does its work
 * in a single write transaction together with its log entry. The transaction's outcome leaves the
 * lambda through captured variables, from which the message and exit code are chosen afterwards.
 * Exceptions from the database end as a failure message.
 */
#include "commands.h"

#include "args.h"
#include "crypto.h"
#include "database.h"
#include "input.h"
#include "repository.h"
#include "timetext.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace xw {

namespace {

    constexpr int kFailed = 1;
    constexpr int kUsage = 2;

    const char* const kUsageText = R"(usage:
  xingwan-server serve --db PATH [--port N] [--host ADDR] [--tls-cert FILE --tls-key FILE] [--threads N]
                       [--trusted-proxy ADDR[,ADDR...]] [--memory-budget MIB] [--move-timeout SECONDS]
  xingwan-server add-member --db PATH NAME [--nick TEXT] [--admin] [--reset]   (password on stdin)
  xingwan-server end-sessions --db PATH NAME   (signs the member out everywhere)
  xingwan-server add-code --db PATH CODE [--coin N] [--days N] [--uses N]
  xingwan-server seed-demo --db PATH
)";

    // For bad arguments: prints the problem with the whole usage text. failed() leaves the usage
    // out, as the command line itself was fine.
    int usage(const std::string& problem)
    {
        std::cerr << "xingwan-server: " << problem << "\n" << kUsageText;
        return kUsage;
    }

    int failed(const std::string& problem)
    {
        std::cerr << "xingwan-server: " << problem << std::endl;
        return kFailed;
    }

    // Reads one line; on a terminal the typed characters are not echoed.
    std::string readPassword(std::istream& in)
    {
        // Only the real std::cin can be a terminal; with any other stream, or with piped input,
        // there is no prompt and the terminal settings stay untouched.
        const bool terminal = &in == &std::cin && isatty(STDIN_FILENO);
        termios saved {};
        if (terminal) {
            std::cerr << "password: " << std::flush;
            tcgetattr(STDIN_FILENO, &saved);
            termios quiet = saved;
            // Only ECHO is cleared. Line editing stays on, so backspace still works while the
            // password is typed.
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        }
        std::string line;
        std::getline(in, line);
        if (terminal) {
            tcsetattr(STDIN_FILENO, TCSANOW, &saved);
            // The Enter key was not echoed either, so the cursor is moved to a new line here.
            std::cerr << std::endl;
        }
        // getline drops only the '\n'; input with CRLF line ends would otherwise leave a '\r' in
        // the password.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

} // namespace

int addMemberCommand(const std::vector<std::string>& argv, std::istream& passwordIn)
{
    Args args(argv, { "--db", "--nick" }, { "--admin", "--reset" });
    if (!args.ok())
        return usage(args.error());
    const auto db = args.value("--db");
    if (!db || args.positionals().size() != 1)
        return usage("add-member needs --db PATH and one NAME");
    std::string error;
    const auto acc = input::text(args.positionals()[0], { "账号", 32, input::Shape::Name }, error);
    // The name must pass the check unchanged. If input::text returns something different from what
    // was typed, the command refuses it instead of storing a name the caller didn't write.
    if (!acc || *acc != args.positionals()[0])
        return usage("NAME must be 1 to 32 characters without spaces or control characters");
    // Without --nick the account name serves as the nick.
    const auto nick = input::text(
        args.value("--nick").value_or(*acc), { "昵称", 32, input::Shape::Line }, error);
    if (!nick)
        return usage("--nick must be 1 to 32 characters on one line");
    // Read only after the arguments have passed, so nobody types a password for a command that is
    // then refused. The limits below count bytes, so a UTF-8 character of three bytes counts as
    // three.
    const auto password = readPassword(passwordIn);
    if (password.size() < 6 || password.size() > 256)
        return usage("the password (one line on standard input) must have 6 to 256 bytes");
    if (!crypto::init())
        return failed("libsodium could not be initialised");
    // Hashed before the database is opened: it is slow on purpose, and inside the lambda it would
    // hold the transaction open and be repeated on each retry.
    const auto hash = crypto::hashPassword(password);
    try {
        auto database = openDatabase(*db, 1);
        std::string problem;
        database->write([&](Connection& c) {
            Repository repo(c, systemSeconds());
            const bool exists = repo.member(*acc).has_value();
            // An existing member is changed only on request, so a repeated add-member can't
            // replace a password by accident.
            if (exists && !args.flag("--reset")) {
                problem
                    = "member '" + *acc + "' already exists (add --reset to set a new password)";
                return false;
            }
            // For an existing member only the hash is passed on; --nick and --admin have no effect
            // then. With --reset and an unknown name the member is inserted as usual.
            if (exists)
                repo.setPassword(*acc, hash);
            else
                repo.insertMember(*acc, *nick, hash, args.flag("--admin"));
            // Logged on the same connection, so the entry is committed or rolled back together
            // with the change.
            repo.log("console", exists ? "reset-password" : "add-member",
                (exists ? "重设密码：" : "新增成员：") + *acc
                    + (args.flag("--admin") && !exists ? "（管理员）" : ""));
            return true;
        });
        if (!problem.empty())
            return failed(problem);
    } catch (const std::exception& e) {
        return failed(e.what());
    }
    std::cout << "member " << *acc << (args.flag("--reset") ? " updated" : " added") << std::endl;
    return 0;
}

int endSessionsCommand(const std::vector<std::string>& argv)
{
    Args args(argv, { "--db" }, {});
    if (!args.ok())
        return usage(args.error());
    const auto db = args.value("--db");
    if (!db || args.positionals().size() != 1)
        return usage("end-sessions needs --db PATH and one NAME");
    // No shape check is needed here, as the name is only looked up: one that doesn't fit is simply
    // not found.
    const auto& acc = args.positionals()[0];
    int ended = 0;
    bool known = false;
    try {
        auto database = openDatabase(*db, 1);
        database->write([&](Connection& c) {
            Repository repo(c, systemSeconds());
            // Assigned anew on each run, so after a retry `known` and `ended` describe the run
            // that counted.
            known = repo.member(acc).has_value();
            if (!known)
                return false;
            ended = repo.endSessionsOf(acc);
            repo.log("console", "end-sessions",
                "结束登录：" + acc + "（" + std::to_string(ended) + " 个会话）");
            return true;
        });
    } catch (const std::exception& e) {
        return failed(e.what());
    }
    if (!known)
        return failed("no member named '" + acc + "'");
    std::cout << "ended " << ended << " session(s) of " << acc << std::endl;
    return 0;
}

int addCodeCommand(const std::vector<std::string>& argv)
{
    Args args(argv, { "--db", "--coin", "--days", "--uses" }, {});
    // These may run before the ok() check: after a failed parse the first error stays unless a
    // number is bad too. A bad number sets the error, so past that check all three optionals hold
    // a value and can be dereferenced.
    const auto coin = args.integer("--coin", 0, 1'000'000'000, 0);
    const auto days = args.integer("--days", 0, 3650, 0);
    const auto uses = args.integer("--uses", 1, 1'000'000, 1);
    if (!args.ok())
        return usage(args.error());
    const auto db = args.value("--db");
    if (!db || args.positionals().size() != 1)
        return usage("add-code needs --db PATH and one CODE");
    std::string code = args.positionals()[0];
    // Eight characters at the least: with failed redeems throttled, that is beyond guessing.
    const bool shaped = code.size() >= 8 && code.size() <= 64
        && code.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_")
            == std::string::npos;
    if (!shaped)
        return usage("CODE must be 8 to 64 letters, digits, '-' or '_'");
    // Zero is allowed for either, since a code may give only coins or only days, but not for both.
    if (*coin == 0 && *days == 0)
        return usage("a code must give something: --coin N and/or --days N");
    // Codes are stored in upper case: "abcd-1234" becomes "ABCD-1234", so two spellings that
    // differ only in case are the same code.
    for (auto& ch : code)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    try {
        auto database = openDatabase(*db, 1);
        bool added = false;
        database->write([&](Connection& c) {
            Repository repo(c, systemSeconds());
            added = repo.insertCode({ code, *coin, *days, *uses, 0 });
            if (added)
                repo.log("console", "add-code",
                    "新增兑换码 " + code.substr(0, 4) + "…：" + std::to_string(*coin) + " 猫币，"
                        + std::to_string(*days) + " 天会员，可用 " + std::to_string(*uses) + " 次");
            return added;
        });
        if (!added)
            return failed("code " + code + " already exists");
    } catch (const std::exception& e) {
        return failed(e.what());
    }
    std::cout << "code " << code << " added" << std::endl;
    return 0;
}

int runCommandLine(int argc, char** argv)
{
    if (argc < 2)
        return usage("no subcommand given");
    const std::string command = argv[1];
    // argv[0] is the program and argv[1] the subcommand; with nothing after them the range is
    // empty.
    const std::vector<std::string> rest(argv + 2, argv + argc);
    if (command == "serve")
        return serveCommand(rest);
    if (command == "add-member")
        return addMemberCommand(rest, std::cin);
    if (command == "add-code")
        return addCodeCommand(rest);
    if (command == "end-sessions")
        return endSessionsCommand(rest);
    if (command == "seed-demo")
        return seedDemoCommand(rest);
    // Help that was asked for goes to standard output with exit code 0, unlike the same text after
    // a mistake.
    if (command == "--help" || command == "help") {
        std::cout << kUsageText;
        return 0;
    }
    return usage("unknown subcommand '" + command + "'");
}

} // namespace xw
