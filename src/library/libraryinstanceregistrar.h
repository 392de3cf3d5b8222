#pragma once

#include <functional>

namespace library {

// A library-wide instance that the start-up creates after Global_Library and LibExit frees before it,
// both in ascending order. The lookup dialogs join the start-up this way:
//
//     static const library::LibraryInstanceRegistrar registrar(
//         library::LibraryInstanceRegistrar::PesquisaGlobal7,
//         [] { F_PesquisaGlobal7 = new TF_PesquisaGlobal7; },
//         [] { delete F_PesquisaGlobal7; F_PesquisaGlobal7 = nullptr; });
class LibraryInstanceRegistrar
{
public:
    enum Order
    {
        PesquisaGlobal7 = 10,
        PesquisaGlobal7Report = 20
    };

    LibraryInstanceRegistrar(int order, std::function<void()> create, std::function<void()> release);
};

} // namespace library
