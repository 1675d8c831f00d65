// olgui: the stationary equilibrium of an overlapping-generations economy,
// computed in the working directory from "Parameter.txt" and
// "germanprod.txt", with the report in "fa1a.txt".
#include "driver/run.hpp"
#include "report/report.hpp"
#include "toolbox/input_error.hpp"

#include <cstdio>
#include <iostream>
#include <new>

int main() {
    using namespace olgui;
    // Static because stdout keeps using the buffer until the program exits, after main has
    // returned; setvbuf must also come before the first output.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    Console console(stdout);
    // Declared outside the try block so that the handler for exhausted memory can still read nk
    // and nl.
    ModelState m;
    try {
        run(m, RunOptions{}, console, std::cerr);
    } catch (const InputError& e) {
        // Progress lines may still sit in the buffer; flushing first puts them ahead of the error
        // message.
        console.flush();
        std::cerr << "olgui: " << e.what() << '\n';
        return 2;
    } catch (const std::bad_alloc&) {
        console.flush();
        std::fprintf(stderr,
                     "olgui: not enough memory for nk = %d, nl = %d: the arrays need %.3g GB\n",
                     m.nk, m.nl, ModelState::bytes_needed(m.nk, m.nl) / 1e9);
        return 2;
    } catch (const RunStopped& e) {
        console.flush();
        std::cerr << "olgui: " << e.what() << '\n';
        return 1;
    } catch (const ReportError& e) {
        console.flush();
        std::cerr << "olgui: " << e.what() << '\n';
        return 1;
    }
    console.flush();
    return 0;
}
