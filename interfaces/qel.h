#pragma once

namespace tessara {

class QelHighlighter;
class QelModelLayer;
class TSAppObject;
class TSClassRegistry;
class TSConsole;
class TSDatabase;
class TSEventDispatcher;
class TSServiceManager;

/// A component that holds a place and does nothing.
class TSPlaceholder {
public:
    virtual ~TSPlaceholder() = default;
    virtual int first(int, int) { return 0; }
    virtual int second(int, int) { return 0; }
};

/// The application object, through which every service reaches the framework. A getter answers null for a component
/// that is not set or has already been torn down. It owns the components it holds when it is deleted; a setter does
/// not delete the one it replaces.
class TSQel {
public:
    virtual ~TSQel() = default;

    virtual TSServiceManager* getServiceManager() const = 0;
    virtual TSClassRegistry* getClassRegistry() const = 0;
    virtual TSConsole* getConsole() const = 0;
    virtual TSDatabase* getDatabase() const = 0;
    virtual QelHighlighter* getHighlighter() const = 0;
    virtual TSEventDispatcher* getEventDispatcher() const = 0;
    virtual QelModelLayer* getModelLayer() const = 0;
    virtual TSPlaceholder* getPlaceholder() const = 0;
    virtual TSAppObject* getAppObject() const = 0;

    virtual void setServiceManager(TSServiceManager* manager) = 0;
    virtual void setClassRegistry(TSClassRegistry* registry) = 0;
    virtual void setConsole(TSConsole* console) = 0;
    virtual void setDatabase(TSDatabase* database) = 0;
    virtual void setHighlighter(QelHighlighter* highlighter) = 0;
    virtual void setEventDispatcher(TSEventDispatcher* dispatcher) = 0;
    virtual void setModelLayer(QelModelLayer* layer) = 0;
    virtual void setPlaceholder(TSPlaceholder* placeholder) = 0;
    virtual void setAppObject(TSAppObject* object) = 0;
};

namespace detail {
[[gnu::visibility("hidden")]] inline TSQel* qelOfThisModule = nullptr;
}

/// The application object as this library or program knows it; null until setTheQel(). Every module keeps its own
/// pointer: a service sets it in OnInit, the host after it has brought the engine up.
inline TSQel* theQel() {
    return detail::qelOfThisModule;
}

inline void setTheQel(TSQel* qel) {
    detail::qelOfThisModule = qel;
}

/// Null when the engine is not up or no database is current.
inline TSDatabase* currentDatabase() {
    return theQel() ? theQel()->getDatabase() : nullptr;
}

} // namespace tessara
