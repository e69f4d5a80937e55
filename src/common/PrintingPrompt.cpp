#include "common/PrintingPrompt.h"

#include <cstdio>

namespace bw {

Prompt::Answer PrintingPrompt::ask(const QString &text, const QString &caption, Buttons buttons, Icon icon)
{
    Q_UNUSED(icon)
    const QByteArray line = (caption + QStringLiteral(": ") + text + QLatin1Char('\n')).toLocal8Bit();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

} // namespace bw
