#include "framework/app_object_imp.h"

#include "framework/database_imp.h"
#include "interfaces/events.h"
#include "interfaces/task_vector.h"

namespace tessara {

void* TSAppObjectImp::operator new(std::size_t size) {
    return TaskAllocator<std::byte>().allocate(size);
}

void TSAppObjectImp::operator delete(void* block) {
    taskFree(block);
}

int TSAppObjectImp::dump(PrintFunction print) const {
    TSObjectBase::dump(print);
    print(" :- TSAppObject\n");
    return print("%30s\n", "");
}

bool TSAppObjectImp::addDatabase(TSDatabaseKey key, TSDatabase*& database) {
    if (!database)
        database = new TSDatabaseImp(qel_);
    return databases_.try_emplace(key, database).second;
}

void TSAppObjectImp::removeDatabase(TSDatabaseKey key, bool deleteDatabase) {
    const auto removed = databases_.extract(key);
    if (removed && deleteDatabase)
        delete removed.mapped();
    if (databases_.empty() || key == currentKey_)
        setCurrentDatabase(key, 0);
}

void TSAppObjectImp::setCurrentDatabase(TSDatabaseKey previousKey, TSDatabaseKey newKey) {
    qel_.setDatabase(nullptr);
    TSCurrentDatabaseEvent event({previousKey, newKey});
    qel_.getEventDispatcher()->fire(event.kind(), event, Delivery::Immediate);
    qel_.setDatabase(newKey != 0 ? findDatabase(newKey) : nullptr);
    currentKey_ = newKey;
}

TSDatabase* TSAppObjectImp::findDatabase(TSDatabaseKey key) const {
    const auto found = databases_.find(key);
    return found == databases_.end() ? nullptr : found->second;
}

} // namespace tessara
