#pragma once
// The ad-free state (least form): no answer from the maker's server is asked for yet, so the
// state is the stored user default "adRemvoeKey", and only while the store-review switch is on.
class XRAdShowManage {
 public:
  static XRAdShowManage& shareManage();
  // NO whenever ToolUtility::bAppstoreOnline() is NO; otherwise the stored "adRemvoeKey".
  bool isAdRemove() const;
};
