/*
 * Builds the fixed-width notice that the catalogue database could not be opened, with reinstall
 * advice, the path of the help document shipped with the program as a clickable link, and an OK
 * button that closes the window. The texts name the product, the catalogue file and the program
 * folder. Clicking the link passes the document's path, as shown, to openLinkOutside with a title.
 */
#include "shell/frmMDAC.h"

#include "common/AppPaths.h"
#include "common/ProgramInfo.h"
#include "common/LinkLabel.h"
#include "common/OpenLink.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw::shell {

frmMDAC::frmMDAC(QWidget *parent)
    : QWidget(parent)
    , m_label1(new QLabel(this))
    , m_label4(new QLabel(this))
    , m_lblURL2(new LinkLabel(this))
    , m_cmdOK(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("frmMDAC"));
    setWindowTitle(QStringLiteral("Catalogue Missing..."));

    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setWordWrap(true);
    // The catalogue's file name is filled into the sentence, after the product name.
    m_label1->setText(program::productName
                      + QStringLiteral(" could not open its catalogue database, %1. The file is missing or damaged.")
                            .arg(paths::catalogueFileName));

    m_label4->setObjectName(QStringLiteral("Label4"));
    m_label4->setWordWrap(true);
    // The folder is shown with the platform's path separators.
    m_label4->setText(QStringLiteral("Reinstall %1, or restore %2 into %3. Help is in the following document:")
                          .arg(program::productName, paths::catalogueFileName,
                               QDir::toNativeSeparators(paths::programFolder())));

    m_lblURL2->setObjectName(QStringLiteral("lblURL2"));
    // The help shipped with the program: it opens without a network, which the
    // explanation of a missing catalogue must not depend on.
    m_lblURL2->setText(paths::helpDocument());
    // The link colour is copied from the window's palette into the label's text colour, so the
    // path looks like a link.
    QPalette linkPalette = m_lblURL2->palette();
    linkPalette.setColor(QPalette::WindowText, palette().color(QPalette::Link));
    m_lblURL2->setPalette(linkPalette);

    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is pressed by Enter.
    m_cmdOK->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_label4);
    layout->addWidget(m_lblURL2);
    layout->addWidget(m_cmdOK, 0, Qt::AlignRight);
    // A fixed width lets the word-wrapped labels work out their own heights.
    setFixedWidth(480);

    connect(m_lblURL2, &LinkLabel::clicked, this, &frmMDAC::lblURL2_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, &QWidget::close);
}

void frmMDAC::lblURL2_Click()
{
    // The label's text is the document's path, so the link opens exactly what is shown.
    openLinkOutside(m_lblURL2->text(), program::productName + QStringLiteral(" - About..."));
}

} // namespace bw::shell
