#pragma once

#include "interfaces/qel.h"

namespace tessara {

class TSQelImp final : public TSQel {
public:
    TSQelImp();
    TSQelImp(const TSQelImp&) = delete;
    TSQelImp& operator=(const TSQelImp&) = delete;
    ~TSQelImp() override;

    TSServiceManager* getServiceManager() const override { return serviceManager_; }
    TSClassRegistry* getClassRegistry() const override { return classRegistry_; }
    TSConsole* getConsole() const override { return console_; }
    TSDatabase* getDatabase() const override { return database_; }
    QelHighlighter* getHighlighter() const override { return highlighter_; }
    TSEventDispatcher* getEventDispatcher() const override { return eventDispatcher_; }
    QelModelLayer* getModelLayer() const override { return modelLayer_; }
    TSPlaceholder* getPlaceholder() const override { return placeholder_; }
    TSAppObject* getAppObject() const override { return appObject_; }

    void setServiceManager(TSServiceManager* manager) override { serviceManager_ = manager; }
    void setClassRegistry(TSClassRegistry* registry) override { classRegistry_ = registry; }
    void setConsole(TSConsole* console) override { console_ = console; }
    void setDatabase(TSDatabase* database) override { database_ = database; }
    void setHighlighter(QelHighlighter* highlighter) override { highlighter_ = highlighter; }
    void setEventDispatcher(TSEventDispatcher* dispatcher) override { eventDispatcher_ = dispatcher; }
    void setModelLayer(QelModelLayer* layer) override { modelLayer_ = layer; }
    void setPlaceholder(TSPlaceholder* placeholder) override { placeholder_ = placeholder; }
    void setAppObject(TSAppObject* object) override { appObject_ = object; }

private:
    TSServiceManager* serviceManager_ = nullptr;
    TSClassRegistry* classRegistry_ = nullptr;
    TSConsole* console_ = nullptr;
    TSDatabase* database_ = nullptr;
    QelHighlighter* highlighter_ = nullptr;
    TSEventDispatcher* eventDispatcher_ = nullptr;
    QelModelLayer* modelLayer_ = nullptr;
    TSPlaceholder* placeholder_ = nullptr;
    TSAppObject* appObject_ = nullptr;
};

} // namespace tessara
