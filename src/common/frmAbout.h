#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace bw {

class LinkLabel;

// Title and version stand on one line, centred as a pair with this gap between them.
inline constexpr double titleVersionGapTwips = 40.0;

struct TitleVersionLefts
{
    double title;
    double version;
};

// The left edges (twips) that centre title and version as one line in a window of
// that inner width, with the gap between them.
TitleVersionLefts centredTitleAndVersion(double innerWidth, double titleWidth, double versionWidth);

// The About window: product, version, a word about the maker and three links (the
// comments page and the maker's site open in the desktop's browser, the support
// address in the mail program). A link that cannot be launched says so.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

    // The address each link opens.
    static QString commentsAddress();
    static QString mailAddress();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Form_Load();
    void placeTitleAndVersion();
    void launch(const QString &address, bool bOpenOutside);

    QWidget *m_titleRow;
    QLabel *m_lblTitle;
    QLabel *m_lblVersion;
    QLabel *m_image1;
    QPlainTextEdit *m_text1;
    LinkLabel *m_lblComments_Suggestions;
    LinkLabel *m_lblURL2;
    LinkLabel *m_lblEmail2;
    QPushButton *m_cmdOK;
};

} // namespace bw
