#pragma once
// The record behind every item of a live page's device and organisation tree (COrganizationswnd).
// Column 0 of the item carries the record's address under ItemRoleId (role 33) as a qlonglong; the
// kit's tree widget (CDeviceTreeWidget) reads the kind at the record's start to decide what a drop
// inside the tree may move, so the kind stays the first field and an int32.
//
// Ownership: the tree that made the item owns the record and frees it together with the item.
// GUI thread only.
#include <QtGlobal>
#include <cstdint>

#include "MyMimeData.h" // DraggedNode

class QTreeWidgetItem;

// What an item stands for.
enum TreeItemKind : int32_t {
    kTreeGroup = 0,       // a group of type 0 (the device groups the operator makes)
    kTreeDevice = 1,      // a device; a single-camera device also stands for its channel 0
    kTreeChannel = 2,     // a video channel of a device that is not a single camera
    kTreeAlarmOutput = 3, // an alarm output of a device
    kTreeOtherGroup = 4   // a group of any other type
};

// Role 34 (ItemRoleDevice) of a device item: kSingleCameraMark for a single-camera device (which
// also stands for its channel 0), kDeviceMark for any other.
constexpr int kSingleCameraMark = 3;
constexpr int kDeviceMark = 1;

struct TreeItemRecord {
    int32_t nKind = kTreeGroup;       // TreeItemKind
    int32_t nId = 0;                  // group id for the group kinds, device id otherwise
    int32_t nChannel = 0;             // channel or output index (from 0); 0 for groups and devices
    int32_t nState = 0;               // alarm outputs: 1 switched on, 0 off
    QTreeWidgetItem* pItem = nullptr; // the item carrying the record (groups and devices)
};

// The record of an item (null for a null item or one without a record).
TreeItemRecord* TreeRecordOf(const QTreeWidgetItem* item);
// Stores the record's address under ItemRoleId of column 0.
void SetTreeRecord(QTreeWidgetItem* item, TreeItemRecord* record);
// What an item stands for outside the tree (the tree's node reader): a single-camera device
// (kSingleCameraMark) stands for its channel 0; Other for an item without a record.
DraggedNode LiveTreeNodeOf(const QTreeWidgetItem* item);
