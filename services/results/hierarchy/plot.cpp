#include "interfaces/result.h"
#include "services/results/hierarchy/kind.h"

#include <array>

namespace tessara::hierarchy {
namespace {

constexpr std::int32_t kVersion = 4;

/// Some neighbouring bits of the flag word.
struct BitField {
    int lowest;
    int width;

    constexpr int mask() const { return ((1 << width) - 1) << lowest; }
};

constexpr BitField switchField(int index) {
    return {index, 1};
}
constexpr BitField kSelectorA{9, 2};
constexpr BitField kSelectorB{11, 2};
constexpr BitField kSelectorC{13, 2};

/// The fields in the order of a record, which holds each as an int.
constexpr std::array kStoredFields{switchField(0), switchField(1), switchField(2), switchField(3),
                                   switchField(4), switchField(5), switchField(6), switchField(7),
                                   kSelectorB,     kSelectorA,     switchField(8), kSelectorC};

constexpr std::uint16_t kDefaultFlags =
    switchField(0).mask() | switchField(1).mask() | switchField(2).mask() | kSelectorA.mask();

class Plot final : public Kind<TSPlot> {
public:
    Plot() : Kind("UNNAMED_PLOT") {}

    int dump(PrintFunction print) const override {
        dumpHeader(print, "TSPlot");
        return print("Owning object : %d\n", static_cast<int>(owner_));
    }
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t version) override;

    ObjectId getOwner() const override { return owner_; }
    void setOwner(ObjectId owner) override { owner_ = owner; }

    bool getSwitch(int index) const override { return get(switchField(index)) != 0; }
    void setSwitch(int index, bool on) override { set(switchField(index), on); }
    std::int32_t getSelectorA() const override { return get(kSelectorA); }
    void setSelectorA(std::int32_t value) override { set(kSelectorA, value); }
    std::int32_t getSelectorB() const override { return get(kSelectorB); }
    void setSelectorB(std::int32_t value) override { set(kSelectorB, value); }
    std::int32_t getSelectorC() const override { return get(kSelectorC); }
    void setSelectorC(std::int32_t value) override { set(kSelectorC, value); }

    double getValueA() const override { return valueA_; }
    void setValueA(double value) override { valueA_ = value; }
    double getValueB() const override { return valueB_; }
    void setValueB(double value) override { valueB_ = value; }
    void setOptionA(std::int32_t option) override { optionA_ = option; }
    std::int32_t getOptionA() const override { return optionA_; }
    void setOptionB(std::int32_t option) override { optionB_ = option; }
    std::int32_t getOptionB() const override { return optionB_; }
    const GrowArray<std::int32_t>& getIntegerList() const override { return integers_; }
    void setIntegerList(GrowArray<std::int32_t> integers) override { integers_ = std::move(integers); }
    const GrowArray<double>& getRealList() const override { return reals_; }
    void setRealList(GrowArray<double> reals) override { reals_ = std::move(reals); }

private:
    std::int32_t get(BitField field) const { return (flags_ & field.mask()) >> field.lowest; }
    void set(BitField field, std::int32_t value) {
        flags_ = static_cast<std::uint16_t>((flags_ & ~field.mask()) | (value << field.lowest & field.mask()));
    }

    ObjectId owner_ = 0;
    std::uint16_t flags_ = kDefaultFlags;
    double valueA_ = 1.0;
    double valueB_ = 0.0;
    std::int32_t optionA_ = 0;
    std::int32_t optionB_ = 1;
    GrowArray<std::int32_t> integers_;
    GrowArray<double> reals_;
};

bool Plot::save(TSArchive& archive) const {
    FieldWriter write(archive);
    write(name_, owner_);
    for (const BitField field : kStoredFields)
        write(get(field));
    return write(valueA_, valueB_, optionA_, optionB_, integers_, reals_);
}

/// Versions only ever added fields, so a later one is read as the current.
bool Plot::load(TSArchive& archive, std::int32_t version) {
    FieldReader read(archive);
    read(name_, owner_);
    for (const BitField field : kStoredFields)
        if (std::int32_t value = 0; read(value))
            set(field, value);
    read(valueA_);
    if (version >= 3)
        read(valueB_);
    if (version >= 2)
        read(optionA_, optionB_);
    if (version >= 4)
        read(integers_, reals_);
    return !archive.failed();
}

} // namespace

void registerPlot(TSClassRegistry& registry) {
    registry.registerClass(ClassId::Plot, creatorOf<Plot>, kVersion);
}

} // namespace tessara::hierarchy
