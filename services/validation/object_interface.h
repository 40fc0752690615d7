#pragma once

#include "interfaces/database_access.h"

namespace tessara::validation {

/// An interface of a database object, with the lookup that keeps it alive. Both end with the scope.
template <class Interface>
class ObjectInterface {
public:
    ObjectInterface(ObjectId id, Access access)
        : object_(currentDatabase(), id, access), interface_(queryInterface<Interface>(object_.get())) {
        if (!interface_)
            object_.release();
    }

    explicit operator bool() const { return static_cast<bool>(interface_); }
    Interface* operator->() const { return interface_.get(); }
    Interface& operator*() const { return *interface_; }
    TSPersistentObject& object() const { return *object_; }

    /// Ends both early.
    void releaseObjectInterface() {
        interface_.reset();
        object_.release();
    }

private:
    Lookup<> object_;
    ComPtr<Interface> interface_;
};

/// Empty, and nothing stays looked up, when the object is absent or locked or does not answer the interface.
template <class Interface>
ObjectInterface<Interface> queryObjectInterface(ObjectId id, Access access = Access::Read) {
    return {id, access};
}

} // namespace tessara::validation
