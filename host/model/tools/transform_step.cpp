// Writes a copy of a STEP part turned, scaled and moved, with the change built into its geometry, so that the
// mesher can be tried on parts that do not sit at the origin in their designer's units.
//
//     transform_step IN.step OUT.step [--scale S] [--turn DEGREES AX AY AZ] [--move DX DY DZ]
//
// The scale acts about the origin first, then the turn about the axis through the origin, then the move.
#include <BRepBuilderAPI_Transform.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>
#include <iostream>
#include <numbers>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Change {
    double scale = 1.0;
    double degrees = 0.0;
    gp_Dir axis{0, 0, 1};
    gp_Vec move{0, 0, 0};
};

double number(std::span<char*> args, std::size_t& at) {
    if (at >= args.size())
        throw std::invalid_argument("an option lacks its value");
    return std::stod(args[at++]);
}

Change parseChange(std::span<char*> args) {
    Change change;
    for (std::size_t at = 0; at < args.size();) {
        const std::string option = args[at++];
        if (option == "--scale") {
            change.scale = number(args, at);
        } else if (option == "--turn") {
            change.degrees = number(args, at);
            const double x = number(args, at), y = number(args, at), z = number(args, at);
            change.axis = gp_Dir(x, y, z);
        } else if (option == "--move") {
            const double x = number(args, at), y = number(args, at), z = number(args, at);
            change.move = gp_Vec(x, y, z);
        } else {
            throw std::invalid_argument("unknown option " + option);
        }
    }
    if (!(change.scale > 0.0))
        throw std::invalid_argument("the scale must be positive");
    return change;
}

gp_Trsf transformation(const Change& change) {
    gp_Trsf scale;
    scale.SetScale(gp_Pnt(0, 0, 0), change.scale);
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), change.axis), change.degrees * std::numbers::pi / 180.0);
    gp_Trsf move;
    move.SetTranslation(change.move);
    return move * turn * scale;
}

} // namespace

int main(int argc, char** argv) {
    const std::span<char*> args(argv, static_cast<std::size_t>(argc));
    if (args.size() < 3) {
        std::cerr << "usage: transform_step IN.step OUT.step [--scale S] [--turn DEGREES AX AY AZ] [--move DX DY DZ]\n";
        return 2;
    }
    // The kernel reports every transfer on the standard output; only failures are worth showing.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    try {
        const Change change = parseChange(args.subspan(3));
        STEPControl_Reader reader;
        if (reader.ReadFile(args[1]) != IFSelect_RetDone || reader.TransferRoots() == 0) {
            std::cerr << args[1] << ": cannot be read as STEP\n";
            return 2;
        }
        // Copying makes the change part of every curve and surface instead of a placement on the shape.
        BRepBuilderAPI_Transform moved(reader.OneShape(), transformation(change), true);
        STEPControl_Writer writer;
        if (writer.Transfer(moved.Shape(), STEPControl_AsIs) != IFSelect_RetDone ||
            writer.Write(args[2]) != IFSelect_RetDone) {
            std::cerr << args[2] << ": cannot be written\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 2;
    }
    return 0;
}
