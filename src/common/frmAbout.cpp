/*
 * Builds the About window, fills its texts and keeps the title and version centred as one line.
 * The constructor makes the widgets and layouts and wires each link label to launch, which hands
 * the address to openLink along with a caption for failures. Form_Load then sets the texts and
 * sizes the title row. Title and version sit in that row without a layout, so each resize runs
 * placeTitleAndVersion, which centres them in twips through centredTitleAndVersion and turns the
 * result back into pixels.
 */
#include "common/frmAbout.h"

#include "common/LinkLabel.h"
#include "common/MakerAddresses.h"
#include "common/OpenLink.h"
#include "common/ProgramInfo.h"
#include "common/Twips.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace bw {

namespace {

// Passed to openLink as the window argument for every link this window launches.
constexpr long normalWindow = 1;

// The caption openLink gets for a link that cannot be launched.
QString aboutFailureCaption()
{
    return program::productName + QStringLiteral(" - About...");
}

QString statementText()
{
    return program::productName + QStringLiteral(" is made by ") + program::makerName
        + QStringLiteral(" for software authors who want to see at a glance where their programs are listed.")
        + QStringLiteral("\n\nIf you have any comments or suggestions regarding the use of this software, including "
                         "the addition of other sites, dead links or any other issues, please use the following link.")
        + QLatin1Char('\n');
}

// Gives the label the palette's link colour as its text colour, so it looks like a link, and an
// object name to find it by.
LinkLabel *linkLabel(const QString &name, const QString &caption, QWidget *parent)
{
    auto *label = new LinkLabel(parent);
    label->setObjectName(name);
    label->setText(caption);
    QPalette linkColours = label->palette();
    linkColours.setColor(QPalette::WindowText, linkColours.color(QPalette::Link));
    label->setPalette(linkColours);
    return label;
}

} // namespace

// Centres the whole run of title, gap and version on half the inner width. For example, with inner
// 6000, title 2000 and version 1000, the title is at 3000 − 3040/2 = 1480 and the version at 1480
// + 2000 + 40 = 3520, so the pair ends at 4520. A pair wider than the window gives a negative
// title left.
TitleVersionLefts centredTitleAndVersion(double innerWidth, double titleWidth, double versionWidth)
{
    const double title = innerWidth / 2 - (titleWidth + versionWidth + titleVersionGapTwips) / 2;
    return {title, title + titleWidth + titleVersionGapTwips};
}

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent)
    , m_titleRow(new QWidget(this))
    , m_lblTitle(new QLabel(m_titleRow))
    , m_lblVersion(new QLabel(m_titleRow))
    , m_image1(new QLabel(this))
    , m_text1(new QPlainTextEdit(this))
    , m_lblComments_Suggestions(linkLabel(QStringLiteral("lblComments_Suggestions"),
                                          QStringLiteral("Comments or Suggestions"), this))
    , m_lblURL2(linkLabel(QStringLiteral("lblURL2"), maker::homePage, this))
    , m_lblEmail2(linkLabel(QStringLiteral("lblEmail2"), maker::supportMail, this))
    , m_cmdOK(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("frmAbout"));
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));

    QFont titleFont = m_lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    m_lblTitle->setFont(titleFont);
    m_image1->setPixmap(QPixmap(QStringLiteral(":/brambleworx.png"))
                            .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_text1->setReadOnly(true);
    m_text1->setFrameShape(QFrame::NoFrame);
    // Together with the viewport line below, lets the dialog's background show through, so the
    // read-only text looks like a label.
    m_text1->setBackgroundVisible(false);
    m_text1->viewport()->setAutoFillBackground(false);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Nine lines tall whatever the text; longer text scrolls.
    m_text1->setFixedHeight(m_text1->fontMetrics().lineSpacing() * 9);
    m_cmdOK->setDefault(true);

    auto *links = new QVBoxLayout;
    links->addWidget(m_lblComments_Suggestions);
    links->addSpacing(m_text1->fontMetrics().lineSpacing());
    links->addWidget(m_lblURL2);
    links->addWidget(m_lblEmail2);
    links->addStretch(1);

    auto *body = new QGridLayout;
    body->addWidget(m_image1, 0, 0, 2, 1, Qt::AlignTop);
    body->addWidget(m_text1, 0, 1);
    body->addLayout(links, 1, 1);
    body->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleRow);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_lblComments_Suggestions, &LinkLabel::clicked, this, [this] { launch(commentsAddress(), true); });
    connect(m_lblURL2, &LinkLabel::clicked, this, [this] { launch(m_lblURL2->text(), true); });
    // A mail address is no web address: the desktop takes it whatever the flag says.
    connect(m_lblEmail2, &LinkLabel::clicked, this, [this] { launch(mailAddress(), false); });

    // Form_Load comes before the first resize, so the labels already have their text and size when
    // placeTitleAndVersion reads their widths.
    Form_Load();
    resize(560, 330);
}

QString frmAbout::commentsAddress()
{
    return maker::commentsPage;
}

QString frmAbout::mailAddress()
{
    // Gives mailto:, the support address and a subject of "From" followed by the product name.
    return QStringLiteral("mailto:") + maker::supportMail + QStringLiteral("?subject=From ") + program::productName;
}

void frmAbout::Form_Load()
{
    setWindowTitle(QStringLiteral("About ") + program::productName);
    m_lblVersion->setText(QStringLiteral("Version ") + program::versionText());
    m_lblTitle->setText(program::productName);
    m_text1->setPlainText(statementText());
    // Sizing the labels to their text sets the widths that the centring and the title row's
    // minimum size rely on.
    m_lblTitle->adjustSize();
    m_lblVersion->adjustSize();
    m_titleRow->setMinimumHeight(std::max(m_lblTitle->height(), m_lblVersion->height()));
    m_titleRow->setMinimumWidth(m_lblTitle->width() + m_lblVersion->width() + 2 * m_lblTitle->fontMetrics().height());
}

void frmAbout::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeTitleAndVersion();
}

void frmAbout::placeTitleAndVersion()
{
    // Falls back to 96 dots per inch while the window has no screen.
    const double dotsPerInch = screen() ? screen()->logicalDotsPerInchX() : 96.0;
    const auto toTwips = [dotsPerInch](int pixels) { return pixels * twipsPerInch / dotsPerInch; };
    const auto toPixels = [dotsPerInch](double twips) { return twipsToPixels(twips, dotsPerInch); };

    // The rule measures from the window's inner left edge; the labels sit in their row.
    const TitleVersionLefts lefts = centredTitleAndVersion(toTwips(width()), toTwips(m_lblTitle->width()),
                                                           toTwips(m_lblVersion->width()));
    // The lefts count from the window's edge, but the labels are children of the title row, so the
    // row's own left is taken off.
    const int rowLeft = m_titleRow->x();
    m_lblTitle->move(toPixels(lefts.title) - rowLeft, 0);
    // The version stands on the title's baseline.
    m_lblVersion->move(toPixels(lefts.version) - rowLeft,
                       m_lblTitle->fontMetrics().ascent() - m_lblVersion->fontMetrics().ascent());
}

void frmAbout::launch(const QString &address, bool bOpenOutside)
{
    // Every link goes through here; openLink does the launching and gets the failure caption.
    openLink(address, bOpenOutside, normalWindow, aboutFailureCaption());
}

} // namespace bw
