// Waiting for input: the dialogs' wait step, the pointer wait under it, and one key.
#pragma once

// Present, show the pointer and poll until a key is waiting or a button is
// down, moving the pointer on every change; returns with the pointer removed.
void dlgwait();

// The input loop under it: poll, show the pointer, and poll until a key is
// waiting or a button is down. onshow runs after the first poll, before
// the pointer is first drawn. On every move the pointer comes off its old
// place, onmove runs and the pointer is drawn at the new place; idle runs on
// every turn. Returns with the pointer removed.
void ptrwait(void (*onmove)() = nullptr, void (*idle)() = nullptr, void (*onshow)() = nullptr);

// Read one key; a first code of 0 announces an extended key whose second
// code is read too. Returns the first code, and the scan code in *scan.
int waitkey(int* scan = nullptr);
