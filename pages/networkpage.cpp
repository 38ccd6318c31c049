/*
 * Sends a fixed number of pings per tap without waiting between them, and shows their times
 * together once the last answer is in.
 */
#include "networkpage.h"

#include "toolstexts.h"

#include <api/api.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
constexpr int kProbes = 3;
}

void NetworkPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    softButton(u"开始测速"_s, &NetworkPage::tapTest);
}

void NetworkPage::tapTest()
{
    paragraph(u"测速中…"_s);
    // Each tap is a run of its own; overlapping runs keep their own results.
    struct Run {
        QStringList results;
    };
    // Shared by the callbacks, so the list outlives tapTest() and is freed with the last of them.
    auto run = std::make_shared<Run>();
    for (int i = 0; i < kProbes; ++i) {
        Api::ping(this, [this, run](qint64 ms) {
            // Times are kept in order of arrival, not of sending.
            run->results << QString::number(ms) + u" ms"_s;
            if (run->results.size() == kProbes)
                paragraph(ToolsTexts::probesText(run->results));
        });
    }
}
