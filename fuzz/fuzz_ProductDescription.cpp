// Any bytes as a user's statstring.

#include "chat/ProductDescription.h"
#include "chat/UserListModel.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The explicit length keeps zero bytes inside the input; without it the copy would end at the
    // first.
    const QByteArray statstring(reinterpret_cast<const char*>(data), qsizetype(size));
    // The results are dropped: the calls only have to return.
    productDescription(statstring);
    diabloIIDescription(statstring);
    UserListModel::productIcon(statstring, 0);
    return 0;
}
