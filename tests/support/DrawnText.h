#pragma once

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QString>
#include <QTextDocument>
#include <QUrl>

namespace bw::test {

// What a label, message box or tooltip draws for a text, worked out as Qt works it
// out: the characters a reader sees, and every resource (a picture, say) the
// drawing asks for. Qt::AutoText is what a tooltip and an unset label use.
struct DrawnText
{
    QString characters;
    QList<QUrl> resources;
};

inline DrawnText drawnText(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    class Document : public QTextDocument
    {
    public:
        QList<QUrl> asked;

    protected:
        QVariant loadResource(int, const QUrl &name) override
        {
            asked << name;
            return {};
        }
    } document;
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)))
        document.setHtml(text);
    else
        document.setPlainText(text);
    // Pictures are asked for as the text is laid out.
    document.documentLayout()->documentSize();
    return {document.toPlainText(), document.asked};
}

} // namespace bw::test
