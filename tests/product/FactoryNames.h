#pragma once
// What the product's tests share: the factory programs' names, in bank order.

namespace ZVBTest
{

// "Brigh Male" and "Gentle Vocal Boooth" are spelled as the factory bank has them.
inline constexpr const char* const kFactoryNames[36] = {
    "Gentle Vocal Boooth",
    "Airy Space Solo Instrume",
    "Favourite Bright Vocal",
    "Favourite Dark Vocal",
    "Favourite Vocal",
    "A Touch of Hall",
    "Booth Bright",
    "Booth Favourite",
    "Booth medium",
    "Bright Female",
    "Brigh Male",
    "Dark and long",
    "Guitar Room",
    "Guitar Strum Hall",
    "Hall 1",
    "Hall 2",
    "Hall 3",
    "Orchestral Hall",
    "Vocal Ensemble",
    "Spoken Room",
    "Tight Bright Hall",
    "Tight Dark Hall",
    "Airy Space Solo Instr In",
    "Favourite Bright Vocal I",
    "Favourite Dark Vocal Ins",
    "Favourite Vocal Insert",
    "Guitar Strum Hall Insert",
    "Hall 1 Insert",
    "Hall 2 Insert",
    "Hall 3 Insert",
    "Orchestral Hall Insert",
    "Tight Bright Hall Insert",
    "Tight Dark Hall Insert",
    "Vocal Ensemble Insert",
    "Vocal Hall Insert",
    "Vocal Hall",
};

} // namespace ZVBTest
