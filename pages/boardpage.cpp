/*
 * Loads the messages once and posts new ones from the field. A successful post adds a confirmation
 * paragraph; the list is not fetched again.
 */
#include "boardpage.h"

#include <api/api.h>

#include <QLineEdit>

using namespace Qt::StringLiterals;

void BoardPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    m_field = textField(u"写一条留言…"_s);
    softButton(u"发布留言"_s, &BoardPage::tapPost);
    Api::board(this,
        listCompletion<Api::BoardPost>(
            u"还没有留言，来写第一条吧。"_s, [this](const Api::BoardPost& post) {
                paragraph(post.displayName() + u"："_s + post.text);
            }));
}

void BoardPage::tapPost()
{
    // The untrimmed text is kept for the comparison after sending: " hi " is posted as "hi", but
    // the field still holds " hi ".
    const QString typed = m_field ? m_field->text() : QString();
    const QString text = trimmed(typed);
    if (text.isEmpty())
        return;
    Api::postBoard(this, text, actionCompletion(u"已发布 ✓"_s, u"发布失败"_s, [this, typed] {
        // Text typed while the post was on its way is a new message: keep it.
        if (m_field && m_field->text() == typed)
            m_field->clear();
    }));
}
