// The code tables of the 51 catalogue families; each is defined in its own file under
// families/, as rows sorted by the magnitude of the code.
#pragma once

#include "common/errors/error_catalogue.hpp"

namespace varnik::common::families {
extern const std::span<const ErrorEntry> kFamily01;
extern const std::span<const ErrorEntry> kFamily02;
extern const std::span<const ErrorEntry> kFamily03;
extern const std::span<const ErrorEntry> kFamily04;
extern const std::span<const ErrorEntry> kFamily05;
extern const std::span<const ErrorEntry> kFamily06;
extern const std::span<const ErrorEntry> kFamily07;
extern const std::span<const ErrorEntry> kFamily08;
extern const std::span<const ErrorEntry> kFamily09;
extern const std::span<const ErrorEntry> kFamily10;
extern const std::span<const ErrorEntry> kFamily11;
extern const std::span<const ErrorEntry> kFamily12;
extern const std::span<const ErrorEntry> kFamily13;
extern const std::span<const ErrorEntry> kFamily14;
extern const std::span<const ErrorEntry> kFamily15;
extern const std::span<const ErrorEntry> kFamily16;
extern const std::span<const ErrorEntry> kFamily17;
extern const std::span<const ErrorEntry> kFamily18;
extern const std::span<const ErrorEntry> kFamily19;
extern const std::span<const ErrorEntry> kFamily20;
extern const std::span<const ErrorEntry> kFamily21;
extern const std::span<const ErrorEntry> kFamily22;
extern const std::span<const ErrorEntry> kFamily23;
extern const std::span<const ErrorEntry> kFamily24;
extern const std::span<const ErrorEntry> kFamily25;
extern const std::span<const ErrorEntry> kFamily26;
extern const std::span<const ErrorEntry> kFamily27;
extern const std::span<const ErrorEntry> kFamily28;
extern const std::span<const ErrorEntry> kFamily29;
extern const std::span<const ErrorEntry> kFamily30;
extern const std::span<const ErrorEntry> kFamily31;
extern const std::span<const ErrorEntry> kFamily32;
extern const std::span<const ErrorEntry> kFamily33;
extern const std::span<const ErrorEntry> kFamily34;
extern const std::span<const ErrorEntry> kFamily35;
extern const std::span<const ErrorEntry> kFamily36;
extern const std::span<const ErrorEntry> kFamily37;
extern const std::span<const ErrorEntry> kFamily38;
extern const std::span<const ErrorEntry> kFamily39;
extern const std::span<const ErrorEntry> kFamily40;
extern const std::span<const ErrorEntry> kFamily41;
extern const std::span<const ErrorEntry> kFamily42;
extern const std::span<const ErrorEntry> kFamily43;
extern const std::span<const ErrorEntry> kFamily44;
extern const std::span<const ErrorEntry> kFamily45;
extern const std::span<const ErrorEntry> kFamily46;
extern const std::span<const ErrorEntry> kFamily47;
extern const std::span<const ErrorEntry> kFamily48;
extern const std::span<const ErrorEntry> kFamily49;
extern const std::span<const ErrorEntry> kFamily50;
extern const std::span<const ErrorEntry> kFamily51;
}  // namespace varnik::common::families
