/*
 * Lays out a tool row above a plain widget that takes the remaining height; the Add methods append
 * to the two groups the constructor has placed.
 */
#include "ui/WaveBand.h"

#include <QBoxLayout>

namespace k7 {
namespace {

constexpr int kToolSpacing = 4;

}  // namespace

WaveBand::WaveBand(QWidget* parent) : QWidget(parent) {
  setObjectName("WaveBand");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);

  auto* row = new QHBoxLayout;
  row->setSpacing(kToolSpacing);
  tools_ = new QHBoxLayout;
  tools_->setSpacing(kToolSpacing);
  status_ = new QHBoxLayout;
  status_->setSpacing(kToolSpacing);
  row->addLayout(tools_);
  // Takes up the spare width, so tools stay at the left edge and status widgets at the right.
  row->addStretch(1);
  row->addLayout(status_);
  column->addLayout(row);

  view_ = new QWidget(this);
  view_->setObjectName("WaveView");
  view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  column->addWidget(view_, 1);
}

void WaveBand::AddTool(QWidget* tool) { tools_->addWidget(tool); }

void WaveBand::AddStatusWidget(QWidget* widget) { status_->addWidget(widget); }

}  // namespace k7
