/*
 * Show and Hide switch the node's active flag, and do nothing without a node.
 */
#include "platform/SObject.h"

namespace Quillmoth {

void SObject::Show() {
    if (GetNode()) GetNode()->SetActive(true);
}

void SObject::Hide() {
    if (GetNode()) GetNode()->SetActive(false);
}

}  // namespace Quillmoth
