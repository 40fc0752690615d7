#pragma once

#include "interfaces/app_object.h"

#include <cstddef>
#include <map>

namespace tessara {

class TSAppObjectImp final : public TSAppObject {
public:
    explicit TSAppObjectImp(TSQel& qel) : qel_(qel) {}

    /// It lives in task memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    int dump(PrintFunction print) const override;
    bool addDatabase(TSDatabaseKey key, TSDatabase*& database) override;
    void removeDatabase(TSDatabaseKey key, bool deleteDatabase) override;
    void setCurrentDatabase(TSDatabaseKey previousKey, TSDatabaseKey newKey) override;
    TSDatabaseKey getCurrentKey() const override { return currentKey_; }
    TSDatabase* findDatabase(TSDatabaseKey key) const override;

private:
    TSQel& qel_;
    std::map<TSDatabaseKey, TSDatabase*> databases_;
    TSDatabaseKey currentKey_ = 0;
};

} // namespace tessara
