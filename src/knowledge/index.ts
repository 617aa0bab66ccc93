export { catalogMatch } from './catalog';
export { CatalogSearch, type CatalogSearchProps } from './CatalogSearch';
export { CatalogFilter, type CatalogFilterProps } from './CatalogFilter';
export { ProjectPicker, type ProjectPickerProps } from './ProjectPicker';
export { SaveDashboardDialog, type SaveDashboardDialogProps } from './SaveDashboardDialog';
