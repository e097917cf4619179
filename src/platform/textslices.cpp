#include "platform/textslices.h"

QString sharedSlice(const QString &text, qsizetype from, qsizetype size)
{
    Q_ASSERT(from >= 0 && size >= 0 && from + size < text.size());
    Q_ASSERT(text.at(from + size).isNull());
    if (size == 0)
        return {};
    QString::DataPointer part = text.data_ptr(); // one more reference to the block
    if (!part.isMutable())
        return text.sliced(from, size); // characters the string does not own
    part.setBegin(part.data() + from);
    part.size = size;
    return QString(std::move(part));
}
