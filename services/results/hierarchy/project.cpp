#include "services/results/hierarchy/kind.h"
#include "services/results/hierarchy/relations.h"

#include <array>
#include <ctime>

namespace tessara::hierarchy {
namespace {

constexpr std::int32_t kVersion = 3;

struct Stamp {
    std::string date;
    std::string time;

    static Stamp now() {
        const std::time_t seconds = std::time(nullptr);
        std::tm local{};
        localtime_r(&seconds, &local);
        std::array<char, sizeof "03/05/26"> date{};
        std::array<char, sizeof "09:07:03"> time{};
        std::strftime(date.data(), date.size(), "%m/%d/%y", &local);
        std::strftime(time.data(), time.size(), "%H:%M:%S", &local);
        return {date.data(), time.data()};
    }
};

class Project final : public Kind<TSProject> {
public:
    Project() : Kind("UNNAMED_PROJECT") {}

    int dump(PrintFunction print) const override;
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t version) override;

    ObjectId getDrawing() const override { return Relations(*this).parent(ClassId::Drawing); }
    TSIdList getModels() const override { return Relations(*this).children(ClassId::Model); }
    void setModels(const TSIdList& models) override { Relations(*this).setChildren(models, ClassId::Model); }

    const std::string& getOwner() const override { return owner_; }
    void setOwner(std::string owner) override { owner_ = std::move(owner); }
    const std::string& getDepartment() const override { return department_; }
    void setDepartment(std::string department) override { department_ = std::move(department); }
    const std::string& getManager() const override { return manager_; }
    void setManager(std::string manager) override { manager_ = std::move(manager); }
    const std::string& getComments() const override { return comments_; }
    void setComments(std::string comments) override { comments_ = std::move(comments); }
    bool isReadOnly() const override { return readOnly_; }
    void setReadOnly(bool readOnly) override { readOnly_ = readOnly; }
    const std::string& getCreatedDate() const override { return created_.date; }
    void setCreatedDate(std::string date) override { created_.date = std::move(date); }
    const std::string& getCreatedTime() const override { return created_.time; }
    void setCreatedTime(std::string time) override { created_.time = std::move(time); }
    const std::string& getModifiedDate() const override { return modified_.date; }
    void setModifiedDate(std::string date) override { modified_.date = std::move(date); }
    const std::string& getModifiedTime() const override { return modified_.time; }
    void setModifiedTime(std::string time) override { modified_.time = std::move(time); }
    const std::string& getAccessedDate() const override { return accessed_.date; }
    void setAccessedDate(std::string date) override { accessed_.date = std::move(date); }
    const std::string& getAccessedTime() const override { return accessed_.time; }
    void setAccessedTime(std::string time) override { accessed_.time = std::move(time); }
    const std::string& getOwnerDrawing() const override { return ownerDrawing_; }
    void setOwnerDrawing(std::string drawingName) override { ownerDrawing_ = std::move(drawingName); }

private:
    /// The fields with which every version begins.
    static bool leadingFields(auto& self, auto& transfer) {
        return transfer(self.name_, self.owner_, self.department_, self.manager_, self.comments_, self.readOnly_,
                        self.created_.date, self.created_.time, self.modified_.date, self.modified_.time,
                        self.accessed_.date, self.accessed_.time);
    }

    std::string owner_ = "UNNAMED_OWNER";
    std::string department_ = "UNNAMED_DEPARTMENT";
    std::string manager_ = "UNNAMED_MANAGER";
    std::string comments_ = "NONE";
    bool readOnly_ = false;
    Stamp created_ = Stamp::now();
    Stamp modified_ = created_;
    Stamp accessed_ = created_;
    std::string ownerDrawing_ = "CURRENT DRAWING";
};

int Project::dump(PrintFunction print) const {
    dumpHeader(print, "TSProject");
    print("Project name  : %s\n", name_.c_str());
    print("Project owner : %s\n", owner_.c_str());
    print("Department    : %s\n", department_.c_str());
    print("Manager       : %s\n", manager_.c_str());
    print("Comments      : %s\n", comments_.c_str());
    print("Created       : %s @ %s\n", created_.date.c_str(), created_.time.c_str());
    print("Last modified : %s @ %s\n", modified_.date.c_str(), modified_.time.c_str());
    print("Last accessed : %s @ %s\n", accessed_.date.c_str(), accessed_.time.c_str());
    const int printed = print("Owner drawing : %s\n", ownerDrawing_.c_str());
    return readOnly_ ? print("Project is currently marked as READ ONLY\n") : printed;
}

bool Project::save(TSArchive& archive) const {
    FieldWriter write(archive);
    return leadingFields(*this, write) && write(ownerDrawing_);
}

bool Project::load(TSArchive& archive, std::int32_t version) {
    FieldReader read(archive);
    switch (version) {
    case 1:
        // This version holds a seventh date or time, which stands as the modified date.
        return leadingFields(*this, read) && read(modified_.date, ownerDrawing_) &&
               read.discard<TSIdList, std::int32_t>();
    case 2:
        return leadingFields(*this, read) && read(ownerDrawing_) && read.discard<std::int32_t>();
    case kVersion:
        return leadingFields(*this, read) && read(ownerDrawing_);
    default:
        return true;
    }
}

} // namespace

void registerProject(TSClassRegistry& registry) {
    registry.registerClass(ClassId::Project, creatorOf<Project>, kVersion);
}

} // namespace tessara::hierarchy
