#include "ombix/data/class_tree.h"

#include "ombix/data/xml.h"
#include "ombix/util/checked_io.h"

namespace Ombix {

QDomDocument readClassTreeDocument(File* file) {
    try {
        return parseXml(file->readString(false, 2 * kMaxClassTreeUnits), kMaxConfigurationDepth);
    } catch (const XML_Error&) {
        throw File_Corrupt(file);
    }
}

void writeClassTreeDocument(const QDomElement& root, File* file, int indent) {
    try {
        checkXmlDepth(root, kMaxConfigurationDepth);
    } catch (const XML_Error&) {
        throw File_Cant_Write(file);
    }
    const String text = "<!DOCTYPE class_tree>\n" + writeXml(root, 0, indent);
    checkWritten(text.getLength() <= kMaxClassTreeUnits && file->writeString(text), file);
}

template class classTreeNode<int>;

}  // namespace Ombix
