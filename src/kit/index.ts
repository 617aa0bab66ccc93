export { OverlayProvider, Overlay, type OverlayProps } from './Overlay';
export { Dialog, type DialogProps } from './Dialog';
export { Drawer, type DrawerProps } from './Drawer';
export { ConfirmDialog, type ConfirmDialogProps } from './ConfirmDialog';
export { PromptDialog, type PromptDialogProps } from './PromptDialog';
export { usePopoverPanel, type PopoverPanelOptions } from './usePopoverPanel';
export {
  usePopoverMenu,
  useMenuTrigger,
  useMountedMenuPanel,
  type MenuTrigger,
  type PopoverMenu,
  type PopoverMenuOptions,
} from './usePopoverMenu';
export {
  CommandMenu,
  filterCommands,
  type CommandItem,
  type CommandMenuProps,
} from './CommandMenu';
export {
  ToastProvider,
  useToast,
  useOptionalToast,
  DEFAULT_TOAST_MS,
  type ToastInput,
  type ToastApi,
  type ToastVariant,
} from './Toast';
export {
  Icon,
  CatalogIcon,
  ICON_NAMES,
  isIconName,
  catalogIconName,
  type IconName,
  type IconProps,
  type CatalogIconProps,
} from './Icon';
export { CopyButton, COPY_CONFIRM_MS, type CopyButtonProps } from './CopyButton';
export { ErrorBoundary, type ErrorBoundaryProps } from './ErrorBoundary';
export { OnDemand, type OnDemandProps } from './OnDemand';
export { tabIndexForKey } from './tabKeys';
export { useRevealGrace, REVEAL_GRACE_MS, type RevealGrace } from './useRevealGrace';
export {
  THEMES,
  DEFAULT_THEME_ID,
  THEME_TOKENS,
  THEME_STORAGE_KEY,
  COLOR_TOKEN_NAMES,
  FONT_SANS,
  FONT_MONO,
  isThemeId,
  normalizeThemeId,
  themeMode,
  type ThemeInfo,
  type ThemeMode,
  type ThemeTokens,
  type ThemeTokenName,
} from './themes';

/** Button classes of the kit (styled in src/styles). */
export const BUTTON_CLASSES = {
  base: 'btn',
  primary: 'btn btn--primary',
  ghost: 'btn btn--ghost',
} as const;
export {
  useStoreSelector,
  constantStore,
  ValueStore,
  type ExternalStore,
} from './useStoreSelector';
export { isWebUrl, openExternal, REFUSED_URL_MESSAGE } from './externalUrl';
export { prefixFold } from './prefixFold';
export { throttledStore } from './throttledStore';
